/*
 * Formats a step's progress and passes it to the virtual setStatusText().
 */
#include "runhost.h"

#include "runtexts.h"

namespace engine {

void RunHost::showProgress(int lineCount, int index)
{
    setStatusText(progressText(lineCount, index));
}

} // namespace engine
