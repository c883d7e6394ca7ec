#pragma once

// Pass and skip counts of a data-driven test, printed at its end.

#include <iostream>
#include <string>
#include <vector>

namespace orv::url::test {

class WptReport {
public:
    explicit WptReport(std::string name)
        : m_name(std::move(name))
    {
    }
    ~WptReport()
    {
        std::cout << "[ wpt      ] " << m_name << ": " << m_passed << " passed, " << m_failed << " failed, "
                  << m_skipped.size() << " skipped\n";
        for (const auto& s : m_skipped)
            std::cout << "[ skipped  ]   " << s << "\n";
    }
    void pass() { ++m_passed; }
    void fail() { ++m_failed; }
    void skip(const std::string& what) { m_skipped.push_back(what); }

private:
    std::string m_name;
    int m_passed { 0 };
    int m_failed { 0 };
    std::vector<std::string> m_skipped;
};

} // namespace orv::url::test
