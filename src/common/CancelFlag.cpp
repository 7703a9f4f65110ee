#include "common/CancelFlag.h"

#include <sys/eventfd.h>
#include <unistd.h>

CancelFlag::CancelFlag()
    : m_wakeFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
}

CancelFlag::~CancelFlag()
{
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

void CancelFlag::Cancel()
{
    m_cancelled.store(true, std::memory_order_relaxed);
    if (m_wakeFd >= 0) {
        // The counter stays above zero, so the descriptor stays readable for every waiter.
        const eventfd_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_wakeFd, &one, sizeof one);
    }
}
