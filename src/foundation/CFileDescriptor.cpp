/*
 * Closes any descriptor held, then takes `fd`; -1 leaves none held.
 */
#include "foundation/CFileDescriptor.h"

#include <unistd.h>

void CFileDescriptor::Reset(int fd)
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
}
