#pragma once

#include "core/widgets/page_actions.h"
#include "support/page_fixture.h"

#include <QWidget>

#include <string>
#include <vector>

namespace orvanta::test {

// The help desk's pages on the local backend, signed in as the seeded owner
// of the first store.
class HelpdeskTest : public PageTest
{
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        signIn();
    }

    // What both servers got for method + path, in order.
    std::vector<devserver::RecordedRequest> sent(const std::string& method, const std::string& path) const
    {
        return sentToEither(method, path);
    }

    // A scripted answer; the fallback refuses a hedged copy while the primary has one.
    void scriptBoth(const std::string& method, const std::string& path, const devserver::Reply& reply, int times = -1)
    {
        primary->script(method, path, reply, times);
    }

    template<typename Widget>
    Widget* shown(const char* name = nullptr)
    {
        Widget* found = nullptr;
        waitUntil([&] {
            for (Widget* w : root->findChildren<Widget*>(name ? QString::fromLatin1(name) : QString()))
                if (w->isVisible())
                    found = w;
            return found != nullptr;
        });
        return found;
    }

    QString lastSnack() const { return snackBars->lastShown(); }
    // Snack bars queue: a check of the next one starts from none shown.
    void clearSnacks()
    {
        snackBars->clearQueue();
        snackBars->hideCurrent();
    }
};

} // namespace orvanta::test
