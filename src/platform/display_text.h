// Texts of outside origin on a terminal: file names, lines of attach lists
// and file requests, paths.  They are bytes, chosen by whoever wrote the
// file, and a terminal obeys what it is sent: a carriage return moves the
// cursor back to column 0 (so a name could draw over its own row and pass
// for another file), an escape starts a control sequence, and bytes that
// are not UTF-8 show as nothing at all.  What the screen shows is therefore
// always the text made safe by DisplayText, while every file operation
// keeps using the bytes on disk.
//
// DisplayText gives valid UTF-8 that a terminal draws as it stands:
//
//   control characters  \a \b \t \n \v \f \r by name, the others (and DEL)
//                       as \xNN in lower-case hex: "\x1b"
//   C1 controls and     as \uNNNN: "\u009b", "\u202e" (text direction
//   direction marks     controls could make a name read backwards)
//   bytes that are not  as \xNN in upper-case hex, one per byte:
//   UTF-8               "caf\xE9.zip"
//   trailing blanks     each as "\x20", so "NEWS.ZIP " differs from
//                       "NEWS.ZIP"
//
// Everything else, backslashes included, stands as it is.  Texts the
// program lays out itself (list-box lines, message texts) keep their
// trailing blanks (markTrailingBlanks false): there they are padding.
//
// ShortenLeft fits a shown path into a column from the left, so that the
// file name at its end stays visible: "…/files/NEWS.ZIP".
#ifndef VNK_PLATFORM_DISPLAY_TEXT_H_
#define VNK_PLATFORM_DISPLAY_TEXT_H_

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace vnk {

// The text as the screen shows it (see above).
std::string DisplayText(std::string_view bytes, bool markTrailingBlanks = true);

// Lines of text apart ("\n" between them) as DisplayText shows each: a
// message's lines of detail.  A line break inside a name of outside origin
// is not one of them: whoever puts such a name into the lines passes it
// through DisplayText first, which shows it as "\n".
std::string DisplayLines(std::string_view lines);

// True when DisplayText(bytes, markTrailingBlanks) == bytes: nothing in it
// needs escaping.
bool IsPlainDisplayText(std::string_view bytes, bool markTrailingBlanks = true);

// The columns a shown text takes: one per character unless `width` says
// otherwise (the terminal knows its wide characters).
using TextWidthFunction = std::function<size_t(std::string_view utf8)>;
size_t CharacterCount(std::string_view utf8);

// `shown` (valid UTF-8, as DisplayText gives it) when it fits `columns`;
// otherwise "…" and as much of its end as fits, starting at a "/" when the
// part kept holds one, so that whole path components and the file name
// remain.  One leading mark of an attach-list line ("^", "#", "~", "-",
// "@") is kept in front: "^…/files/NEWS.ZIP".  Fewer than two columns
// give as much of the end as fits.
std::string ShortenLeft(std::string_view shown, size_t columns,
                        const TextWidthFunction& width = CharacterCount);

// `shown` when it fits `columns`; otherwise as much of its start as fits
// with "…" behind it (a name that is no path: its start tells most).
std::string ShortenRight(std::string_view shown, size_t columns,
                         const TextWidthFunction& width = CharacterCount);

}  // namespace vnk

#endif  // VNK_PLATFORM_DISPLAY_TEXT_H_
