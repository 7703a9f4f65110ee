#pragma once

#include "support/FakePrograms.h"
#include "support/TestHome.h"

#include <memory>

// For tests of what the tools start: a fresh program folder and a PATH of stand-in
// programs, made anew for each test function. A test class derives from it beside QObject
// and calls MakePrograms() from its init() and DropPrograms() from its cleanup().
class FakeProgramsFixture {
protected:
    void MakePrograms()
    {
        m_home = std::make_unique<TestHome>();
        m_programs = std::make_unique<FakePrograms>();
    }

    void DropPrograms()
    {
        m_programs.reset();
        m_home.reset();
    }

    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<FakePrograms> m_programs;
};
