#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/TextEncoding.h"

namespace corvex {

// Rules for one concept record as the editor stores it.

// Removes every CR and LF at the end of the members, so that the stored text has line breaks
// only between members.
std::string trimMembersEnd(std::string members);

// The members as an editor box holds them (lines ending in LF) and back to the stored form
// (lines joined with CR LF). Both work on the table's bytes: neither CR nor LF can be the
// second byte of a code page 932 character.
std::string membersForEditor(std::string_view stored);
std::string membersFromEditor(std::string_view edited);

// Completion of a group name being typed: the first of the (sorted) group names that starts
// with the typed bytes, compared by characters with the case folding of the encoding the names
// are in; nullopt when none does or nothing was typed.
std::optional<std::string> completeGroupName(const std::vector<std::string>& groups,
                                             std::string_view typed,
                                             TTextEncoding encoding = TTextEncoding::Latin1);

}  // namespace corvex
