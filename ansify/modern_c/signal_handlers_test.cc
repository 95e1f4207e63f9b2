/*
 * Checks that installed_handlers strips '&' and parentheses and lists each handler once. It also
 * checks that SIG_IGN counts as a bare name, and that calls, conditionals, comparisons and
 * functions merely named like signal add nothing.
 */
#include "ansify/modern_c/signal_handlers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(SignalHandlers, TheFunctionsInstalledAsHandlers) {
    const struct {
        const char* text;
        std::vector<std::string> handlers;
    } cases[] = {
        {"signal(SIGINT, onintr); signal (SIGQUIT, &onquit);", {"onintr", "onquit"}},
        {"old = sigset(SIGHUP, (hangup));", {"hangup"}},
        {"sa.sa_handler = onterm; p->sa_handler = onterm;", {"onterm"}},
        {"signal(SIGINT, SIG_IGN); signal(SIGINT, pick(1)); signal(SIGINT, h ? a : b);",
         {"SIG_IGN"}},
        {"if (sa.sa_handler == onterm) mysignal(SIGINT, other);", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(installed_handlers(c.text), c.handlers) << c.text;
}

}  // namespace
