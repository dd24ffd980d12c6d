/*
 * Maps a sort field to the text a THitRow shows for it. THitRowSource serves that text to the sort
 * by row index, next to the numeric id and keyword distance it reads directly.
 */
#include "concordance/SortSource.h"

namespace corvex {

// ID yields an empty view because sorts read it as a number through id(). Mark's bool becomes the
// same "True" or "False" text its cell shows.
std::string_view hitFieldText(const THitRow& row, TSortField field) {
    switch (field) {
        case TSortField::ID:
            return {};
        case TSortField::PrimaryKeyword:
            return row.primaryKeyword;
        case TSortField::SecondaryKeyword:
            return row.secondaryKeyword;
        case TSortField::Collocate1L:
        case TSortField::Collocate2L:
        case TSortField::Collocate3L:
        case TSortField::Collocate4L:
        case TSortField::Collocate5L:
            // The field's distance from Collocate1L is the array index, so Collocate3L reads
            // collocateL[2].
            return row
                .collocateL[static_cast<int>(field) - static_cast<int>(TSortField::Collocate1L)];
        case TSortField::Collocate1R:
        case TSortField::Collocate2R:
        case TSortField::Collocate3R:
        case TSortField::Collocate4R:
        case TSortField::Collocate5R:
            return row
                .collocateR[static_cast<int>(field) - static_cast<int>(TSortField::Collocate1R)];
        case TSortField::PKRightDelimiters:
            return row.pkRightDelimiters;
        case TSortField::Mark:
            // String literals, so the view never dangles.
            return row.mark ? "True" : "False";
        case TSortField::UserNote:
            return row.userNote;
    }
    // Reached only for a value outside TSortField.
    return {};
}

std::string_view THitRowSource::text(std::size_t row, TSortField field) const {
    return hitFieldText(m_rows[row], field);
}

}  // namespace corvex
