#pragma once

#include <string>
#include <string_view>

namespace cli {

/// The unified diff that turns `before` into `after`, the bytes of the file at `path`: headers
/// "--- a/PATH" and "+++ b/PATH", hunks in order with 3 lines of context. Lines end at LF, as
/// patch splits them, and keep their own bytes (a CR before the LF included); a last line
/// without its LF is followed by "\ No newline at end of file". A path holding a quote, a
/// backslash or a control byte is written quoted with C escapes, and one holding a blank is
/// followed by a tab, so that patch reads it whole. Empty when the two are equal. With
/// `colored`, terminal colours mark the headers, the hunk lines, the removed and the added
/// lines. The search for the lines in common is bounded: past it, what is left of the two
/// texts is one change.
std::string unifiedDiff(std::string_view before, std::string_view after, std::string_view path,
                        bool colored);

} // namespace cli
