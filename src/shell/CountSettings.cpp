/*
 * Converts the Count Words dialog's dictionary choice to and from the settings.
 * savedCountDictionaries reads the four query-frequency fields into a TDictionaryChoice.
 * storeCountDictionaries writes the same four values to their registry keys and then into the
 * in-memory settings, so both hold the new choice.
 */
#include "shell/CountSettings.h"

#include "shell/RegManager.h"
#include "shell/Settings.h"

namespace corvex {

TDictionaryChoice savedCountDictionaries(const TSettings& settings) {
    TDictionaryChoice c;
    c.useInclusion = settings.useQueryFrequencyInclusionDictionary;
    c.inclusionName = settings.queryFrequencyInclusionDictionaryName;
    c.useExclusion = settings.useQueryFrequencyExclusionDictionary;
    c.exclusionName = settings.queryFrequencyExclusionDictionaryName;
    return c;
}

void storeCountDictionaries(const TRegManager& registry, TSettings& settings,
                            const TDictionaryChoice& choice) {
    registry.item("QueryFrequencyInclusionDictionaryName").writeString(choice.inclusionName);
    registry.item("UseQueryFrequencyInclusionDictionary").writeBoolean(choice.useInclusion);
    registry.item("QueryFrequencyExclusionDictionaryName").writeString(choice.exclusionName);
    registry.item("UseQueryFrequencyExclusionDictionary").writeBoolean(choice.useExclusion);
    // The settings are updated as well, so a later savedCountDictionaries returns the new choice
    // without rereading the registry.
    settings.queryFrequencyInclusionDictionaryName = choice.inclusionName;
    settings.useQueryFrequencyInclusionDictionary = choice.useInclusion;
    settings.queryFrequencyExclusionDictionaryName = choice.exclusionName;
    settings.useQueryFrequencyExclusionDictionary = choice.useExclusion;
}

}  // namespace corvex
