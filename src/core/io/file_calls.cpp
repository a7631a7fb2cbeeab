// The system's own calls, shared by every reader and writer that is not under test.
#include "core/io/file_calls.h"

namespace tarnwick::io {

FileCalls &DefaultFileCalls()
{
    static FileCalls calls;
    return calls;
}

} // namespace tarnwick::io
