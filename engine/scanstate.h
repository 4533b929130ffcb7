#pragma once

namespace engine {

/// The inline scanner's flags. Owned by one run, cleared when it starts and carried from line
/// to line.
struct ScanState
{
    bool pendingTag = false;     ///< the last tag-end search found no '>' on its line
    bool inScript = false;       ///< between "<script" and "</script"
    bool inScriptBody = false;   ///< past a '>' inside a script
    bool inStyle = false;        ///< between "<style" and "</style"
    bool inPre = false;          ///< between "<pre" and "</pre" outside scripts and styles
    bool inTextarea = false;     ///< between "<textarea" and "</textarea" likewise
    bool pendingComment = false; ///< with pendingTag: the tag is a comment "<!--" being deleted
};

/// Inside a <pre> or <textarea> block, whose text shows as it stands.
inline bool inPreformattedBlock(const ScanState &s)
{
    return s.inPre || s.inTextarea;
}

/// No flag set: a line read from here is worked out as at the document's start.
inline bool isClear(const ScanState &s)
{
    return !s.pendingTag && !s.inScript && !s.inScriptBody && !s.inStyle && !s.inPre &&
           !s.inTextarea;
}

} // namespace engine
