/*
 * Generates and caches the benchmarks' shared corpus and gives them timing helpers. ensureCorpus
 * returns the file list and total size at once when the marker file exists; otherwise it empties
 * the folder, writes each file from makeText with one TWordSource, writes the same text to
 * big.txt, and writes the marker last. TWordSource draws words from fixed shares plus an invented
 * vocabulary with Zipf weights, and makeText turns them into capitalised sentences wrapped into CR
 * LF lines. plainRead times a bare read of the files, and seconds with mbPerSecond converts such
 * timings into rates.
 */
#pragma once

// The generated English-like corpus the benchmarks share: 100 files of 2 MB with CR LF lines,
// written once into $TMPDIR/corvex-bench-scan and reused (remove the folder to regenerate).
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace corvex::bench {

namespace fs = std::filesystem;

inline constexpr int kFiles = 100;
// 2 MiB (2,097,152 bytes) per file, so the 100 files hold 209,715,200 bytes.
inline constexpr std::size_t kFileBytes = 2u << 20;
// Name of the marker file; while it exists, ensureCorpus takes the corpus as complete.
inline constexpr const char* kCorpusVersion = "corpus-v1";

inline const char* const kRare = "zephyr";
inline const char* const kFrequent = "the";
inline const char* const kRegex = "walk(s|ed|ing)?";

inline fs::path corpusFolder() {
    return fs::temp_directory_path() / "corvex-bench-scan";
}

// English-like words: a few function words with their real shares, the walk forms, one rare
// word, and a Zipf-distributed vocabulary of made-up words with English letter frequencies.
class TWordSource {
  public:
    // Fixed seed 1234, so the vocabulary and the word sequence are the same in every run.
    TWordSource() : m_rng(1234) {
        const struct {
            const char* word;
            double share;
        } fixed[] = {{kFrequent, 0.05},  {"of", 0.03},        {"and", 0.028},   {"to", 0.025},
                     {"a", 0.022},       {"in", 0.018},       {"is", 0.01},     {"that", 0.01},
                     {"it", 0.009},      {"was", 0.009},      {"walk", 0.0002}, {"walks", 0.0001},
                     {"walked", 0.0002}, {"walking", 0.0002}, {kRare, 0.00005}};
        // The fixed shares add up to 0.21175: 0.211 for the function words, 0.0007 for the walk
        // forms and 0.00005 for the rare word.
        double used = 0;
        for (const auto& f : fixed) {
            m_words.push_back(f.word);
            m_weights.push_back(f.share);
            used += f.share;
        }
        static const char kLetters[] = "etaoinshrdlcumwfgypbvkjxqz";
        static const double kLetterShare[] = {12.7, 9.1, 8.2, 7.5, 7.0,  6.7,  6.3, 6.1, 6.0,
                                              4.3,  4.0, 2.8, 2.8, 2.4,  2.4,  2.2, 2.0, 2.0,
                                              1.9,  1.5, 1.0, 0.8, 0.15, 0.15, 0.1, 0.07};
        std::discrete_distribution<int> letter(std::begin(kLetterShare), std::end(kLetterShare));
        std::vector<double> zipf;
        double zipfSum = 0;
        // Draws 30,000 candidate words of 2 to 10 letters, each letter picked with the weight
        // kLetterShare gives it.
        for (int r = 0; r < 30000; ++r) {
            std::string w;
            const int len = 2 + static_cast<int>(m_rng() % 9);
            for (int k = 0; k < len; ++k)
                w += kLetters[letter(m_rng)];
            // Candidates equal to the rare or frequent word, or starting with walk, are dropped so
            // those words keep exactly their fixed shares; r still advances, so later words keep
            // their rank.
            if (w == kRare || w.rfind("walk", 0) == 0 || w == kFrequent) continue;
            m_words.push_back(w);
            // Rank r weighs 1/(r+10): 0.1 at rank 0 and 1/11 at rank 1, so the top ranks fall off
            // gently.
            zipf.push_back(1.0 / (r + 10));
            zipfSum += 1.0 / (r + 10);
        }
        for (const double z : zipf)
            m_weights.push_back(z / zipfSum * (1 - used));
        m_pick = std::discrete_distribution<int>(m_weights.begin(), m_weights.end());
    }

    // m_words and m_weights were filled in the same order, so the drawn index names the word its
    // weight belongs to.
    const std::string& next() { return m_words[m_pick(m_rng)]; }
    // makeText draws sentence lengths and commas from this same engine, so one seed fixes the
    // whole text.
    std::mt19937& rng() { return m_rng; }

  private:
    std::mt19937 m_rng;
    std::vector<std::string> m_words;
    std::vector<double> m_weights;
    std::discrete_distribution<int> m_pick;
};

inline std::string makeText(TWordSource& words, std::size_t size) {
    std::string text;
    // The 200 spare bytes cover the last word, its punctuation and line end before the final cut.
    text.reserve(size + 200);
    std::size_t lineStart = 0;
    int sentenceLeft = 0;
    while (text.size() < size) {
        std::string w = words.next();
        if (sentenceLeft == 0) {
            // Each new sentence gets 8 to 25 words and a capitalised first word.
            sentenceLeft = 8 + static_cast<int>(words.rng()() % 18);
            w[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(w[0])));
        }
        text += w;
        // The last word of a sentence takes a period; any other word takes a comma one time in
        // twelve.
        if (--sentenceLeft == 0)
            text += '.';
        else if (words.rng()() % 12 == 0)
            text += ',';
        // CR LF takes the place of the space once the line passes 72 bytes, so lines run just over
        // 72 bytes.
        if (text.size() - lineStart > 72) {
            text += "\r\n";
            lineStart = text.size();
        } else {
            text += ' ';
        }
    }
    // Cuts to exactly size bytes, which can split the last word or a CR LF pair.
    text.resize(size);
    return text;
}

struct TCorpus {
    std::vector<std::string> files;
    std::uint64_t bytes = 0;
    std::string big;  // the files one after another in one file
};

inline TCorpus ensureCorpus() {
    const fs::path folder = corpusFolder();
    TCorpus corpus;
    // Names c000.txt to c099.txt, built even when the corpus already exists so callers always get
    // the list.
    for (int f = 0; f < kFiles; ++f) {
        char name[32];
        std::snprintf(name, sizeof name, "c%03d.txt", f);
        corpus.files.push_back((folder / name).string());
    }
    corpus.big = (folder / "big.txt").string();
    corpus.bytes = static_cast<std::uint64_t>(kFiles) * kFileBytes;
    // The marker is written only after every file, so an interrupted generation is redone from an
    // emptied folder.
    if (fs::exists(folder / kCorpusVersion)) return corpus;

    std::printf("generating %d files of %zu bytes in %s ...\n", kFiles, kFileBytes,
                folder.string().c_str());
    std::fflush(stdout);
    fs::remove_all(folder);
    fs::create_directories(folder);
    TWordSource words;
    // big.txt receives each file's text in file order, so it equals all the files joined.
    std::ofstream big(corpus.big, std::ios::binary);
    for (const std::string& path : corpus.files) {
        const std::string text = makeText(words, kFileBytes);
        std::ofstream(path, std::ios::binary)
            .write(text.data(), static_cast<std::streamsize>(text.size()));
        big.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    big.close();
    std::ofstream(folder / kCorpusVersion) << "done\n";
    return corpus;
}

inline double seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Decimal megabytes: 209,715,200 bytes in 0.5 s give about 419.4 MB/s.
inline double mbPerSecond(std::uint64_t bytes, double s) {
    return static_cast<double>(bytes) / 1e6 / s;
}

// Reads every file once: the floor any scan pays, and the page cache warmed.
inline double plainRead(const std::vector<std::string>& files) {
    std::vector<char> block(98304);
    std::uint64_t sum = 0;
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& path : files) {
        const int fd = ::open(path.c_str(), O_RDONLY);
        // A file that does not open is skipped; its time is not spent and its bytes are not read.
        if (fd < 0) continue;
        for (ssize_t n; (n = ::read(fd, block.data(), block.size())) > 0;)
            sum += static_cast<unsigned char>(block[static_cast<std::size_t>(n) - 1]);
        ::close(fd);
    }
    const double s = seconds(std::chrono::steady_clock::now() - start);
    // Branching on the sum makes the result observable, at the cost of a blank line only when it
    // equals 1.
    if (sum == 1) std::puts("");
    return s;
}

}  // namespace corvex::bench
