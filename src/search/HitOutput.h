#pragma once

#include <string>
#include <string_view>

#include "common/TextCodec.h"
#include "search/HitRow.h"

namespace corvex {

// A hit as one line of the command line's output, without the line end.

// The concordance line cut to `width` bytes with the keyword at 1-based column `column`, padded
// with spaces where the line has no bytes. In Shift-JIS text (`encoding`) a character cut at
// either edge becomes a space, so the width holds and no half character is written.
// A UTF-8 line is cut to `width` columns instead (utf8KwicColumns).
std::string kwicLine(const THitRow& row, int column = 40, int width = 80,
                     TTextEncoding encoding = TTextEncoding::Latin1);

// The field names of the hit table and "FilePath", tab-separated.
std::string tsvHeader();
// Every field of the row, then the file's path, each written as tsvField writes a value (a
// backslash, TAB, CR or LF inside it escaped) so that every hit stays one line. The texts are
// read in `encoding`, the path is a file-system name (every byte alone).
std::string tsvLine(const THitRow& row, std::string_view filePath, TTextEncoding encoding);

}  // namespace corvex
