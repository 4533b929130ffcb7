#include "lineoptimizer.h"

#include "bytetext.h"
#include "inlinescanner.h"
#include "tagpasses.h"

namespace engine {

void optimizeLine(std::string &line, ScanState &state, const RunRules &rules)
{
    applyTagPasses(line, rules);
    scanLine(line, state, rules);
    trimRight(line);
}

} // namespace engine
