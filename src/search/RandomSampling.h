#pragma once

#include <cstdint>
#include <random>
#include <vector>

namespace corvex {

class TDeletionLog;
class THitTable;

// k distinct numbers of 0..n-1, drawn uniformly (k >= n gives all of them).
std::vector<std::int64_t> drawSample(std::int64_t n, std::int64_t k, std::mt19937_64& random);

// Keeps k random hits of a fresh search result (IDs 1..n) and deletes the others; nothing
// happens when k >= n. Returns the number of hits kept. With a log, the others go into it as
// one step (the sample can be undone).
std::int64_t reduceToRandomSample(THitTable& table, std::int64_t k, TDeletionLog* log = nullptr);

}  // namespace corvex
