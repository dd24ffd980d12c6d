#pragma once

#include "analysis/WordDictionary.h"

namespace corvex {

class TRegManager;
struct TSettings;

// The dictionary choice of the Count Words dialog as the settings hold it
// (QueryFrequencyInclusionDictionaryName, UseQueryFrequencyInclusionDictionary and the same for
// the exclusion dictionary).
TDictionaryChoice savedCountDictionaries(const TSettings& settings);

// "Coun&t" of a word count: the four controls go to their keys at once and into the settings.
void storeCountDictionaries(const TRegManager& registry, TSettings& settings,
                            const TDictionaryChoice& choice);

}  // namespace corvex
