#include "concordance/OutputText.h"

#include <algorithm>

namespace corvex {

namespace {

constexpr const char* kCaptions[kOutputFormatCount] = {
    "Concordance Line Only", "Concordance Line + File Tag",  "Concordance Line + File Info",
    "Concordance Line",      "Concordance Line + File Tag ", "Concordance Line + File Info",
};

constexpr const char* kLineEnd = "\r\n";

}  // namespace

std::optional<TOutputStyle> outputStyleOfFormat(int format) {
    if (format < 0 || format >= kOutputFormatCount) return std::nullopt;
    return TOutputStyle{static_cast<TOutputVariant>(format % 3), format >= 3};
}

int outputFormatOf(TOutputStyle style) {
    return static_cast<int>(style.variant) + (style.serial ? 3 : 0);
}

const char* outputFormatCaption(int format) {
    return format >= 0 && format < kOutputFormatCount ? kCaptions[format] : "";
}

TOutputText::TOutputText(TOutputStyle style, int keywordColumn, int length,
                         TFileNameFormat fileNameFormat)
    : m_style(style),
      m_column(keywordColumn < 10 || keywordColumn > 100 ? kDefaultColumn : keywordColumn),
      m_length(length < 60 || length > 220 ? kDefaultLength : length),
      m_fileNameFormat(fileNameFormat) {}

std::string_view TOutputText::kwic(std::string_view line, int keywordColumn, int length) {
    const auto start = static_cast<std::size_t>(std::max(100 - keywordColumn, 0));
    if (start >= line.size() || length <= 0) return {};
    return line.substr(start, static_cast<std::size_t>(length));
}

void TOutputText::add(const TOutputHit& hit) {
    ++m_count;
    std::string s;
    if (m_style.serial) s = std::to_string(m_count) + "\t";
    s += kwic(hit.concordanceLine, m_column, m_length);
    switch (m_style.variant) {
        case TOutputVariant::Plain:
            break;
        case TOutputVariant::FileTag:
            m_text.append(hit.filePath);
            m_text += "(" + std::to_string(hit.lineNo) + "): ";
            m_text += kLineEnd;
            break;
        case TOutputVariant::FileInfo: {
            // The padding counts the serial prefix too, so with serial numbers the TAB column
            // may shift.
            if (static_cast<int>(s.size()) < m_length)
                s.append(static_cast<std::size_t>(m_length) - s.size(), ' ');
            std::string name = fileNameText(hit.filePath, m_fileNameFormat);
            if (!name.empty() && name.front() == ' ') name.erase(0, 1);
            s += "\t" + name + " (" + std::to_string(hit.lineNo) + ")";
            break;
        }
    }
    m_text += s;
    m_text += kLineEnd;
}

std::vector<std::string> TOutputText::splitLines(std::string_view text) {
    std::vector<std::string> out;
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t end = text.find(kLineEnd, from);
        if (end == std::string::npos) end = text.size();
        out.emplace_back(text.substr(from, end - from));
        from = end + 2;
    }
    return out;
}

TOutputFormatChoice::TOutputFormatChoice(int selected, int defaultFormat)
    : m_selected(outputStyleOfFormat(selected) ? selected : 0), m_default(defaultFormat) {}

void TOutputFormatChoice::select(int format) {
    if (outputStyleOfFormat(format)) m_selected = format;
}

void TOutputFormatChoice::setUseAsDefault(bool on) {
    if (on) m_default = m_selected;
}

}  // namespace corvex
