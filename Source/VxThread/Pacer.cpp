#include "Pacer.h"

#include <thread>

CPacer::CPacer(Clock::duration step, Hooks hooks) : m_step(step), m_hooks(std::move(hooks)) { m_due = Now(); }

CPacer::Clock::time_point CPacer::Now() const { return m_hooks.now ? m_hooks.now() : Clock::now(); }

void CPacer::Next() {
  if (m_step <= Clock::duration::zero()) return;
  m_due += m_step;
  const Clock::time_point now = Now();
  if (now - m_due > kMaxLagSteps * m_step) {
    m_due = now;  // far behind: a burst of what is owed would help nobody
    return;
  }
  if (m_due <= now) return;
  if (m_hooks.sleepUntil)
    m_hooks.sleepUntil(m_due);
  else
    std::this_thread::sleep_until(m_due);
}
