#include "lineoptimizer.h"

#include "bytetext.h"
#include "inlinescanner.h"
#include "tagpasses.h"

namespace engine {

bool optimizeLine(std::string &line, ScanState &state, const RunRules &rules, LineRoom &room)
{
    if (!applyTagPasses(line, rules, room))
        return false;
    scanLine(line, state, rules);
    trimRight(line);
    return true;
}

} // namespace engine
