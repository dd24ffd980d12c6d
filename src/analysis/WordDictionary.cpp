#include "analysis/WordDictionary.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

namespace corvex {

namespace fs = std::filesystem;

namespace {

std::string openError(const fs::path& path, int error) {
    // The wording of the platform's file-open error.
    return "Cannot open file \"" + path.string() + "\". " + std::strerror(error);
}

bool endsWithExtension(const std::string& name) {
    const std::string_view ext = TWordDictionary::kExtension;
    if (name.size() <= ext.size()) return false;
    for (std::size_t i = 0; i < ext.size(); ++i) {
        const char a = name[name.size() - ext.size() + i];
        const char lower = a >= 'A' && a <= 'Z' ? static_cast<char>(a + 32) : a;
        if (lower != ext[i]) return false;
    }
    return true;
}

}  // namespace

fs::path TWordDictionary::folder(const fs::path& programFolder) {
    return programFolder / kFolderName;
}

std::vector<std::string> TWordDictionary::names(const fs::path& programFolder) {
    std::vector<std::string> out;
    std::error_code ec;
    for (fs::directory_iterator it(folder(programFolder), ec), end; !ec && it != end;
         it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError)) continue;
        const std::string name = it->path().filename().string();
        if (endsWithExtension(name)) out.push_back(name);
    }
    std::sort(out.begin(), out.end());
    return out;
}

fs::path TWordDictionary::pathOf(const fs::path& programFolder, std::string_view name) {
    // The name comes from the settings file too; only a file of the folder itself is read.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos)
        throw EDictionaryFile(openError(folder(programFolder) / std::string(name), ENOENT));
    return folder(programFolder) / std::string(name);
}

std::vector<std::string> TWordDictionary::splitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        lines.emplace_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

std::string TWordDictionary::joinLines(const std::vector<std::string>& words) {
    std::string out;
    for (const std::string& w : words) {
        out += w;
        out += "\r\n";
    }
    return out;
}

void TWordDictionary::loadFile(const fs::path& path) {
    std::error_code ec;
    if (fs::is_directory(path, ec)) throw EDictionaryFile(openError(path, EISDIR));
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) throw EDictionaryFile(openError(path, errno != 0 ? errno : ENOENT));
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw EDictionaryFile(openError(path, EIO));
    TWordNode words;
    for (const std::string& line : splitLines(text))
        words.add(line);
    m_words = std::move(words);
}

void TWordDictionary::load(const fs::path& programFolder, std::string_view name) {
    loadFile(pathOf(programFolder, name));
}

void TWordDictionary::save(const fs::path& path, const std::vector<std::string>& words) {
    errno = 0;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw EDictionaryFile(openError(path, errno != 0 ? errno : EACCES));
    const std::string text = joinLines(words);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    if (!out) throw EDictionaryFile(openError(path, EIO));
}

TWordSets::TWordSets(const TDictionaryChoice& choice, const fs::path& programFolder) {
    const std::string exclusion = choice.exclusionInUse();
    const std::string inclusion = choice.inclusionInUse();
    if (!exclusion.empty()) m_exclusion.load(programFolder, exclusion);
    if (!inclusion.empty()) m_inclusion.load(programFolder, inclusion);
    m_useExclusion = !exclusion.empty();
    m_useInclusion = !inclusion.empty();
}

}  // namespace corvex
