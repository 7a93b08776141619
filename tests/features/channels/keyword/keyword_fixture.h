#pragma once

#include "core/async/launch.h"
#include "core/widgets/record_list_model.h"
#include "core/widgets/record_list_view.h"
#include "support/page_fixture.h"

#include <QAbstractButton>
#include <QDialog>

#include <mutex>

namespace orvanta::test {

// The owner signed in on the Instagram store (store 2). The showcase packs
// are scripted on both servers (each test may script its own). The tests
// of a suite share one backend: what they change lives in the store's
// automation state, which each test starts without (seeded afresh).
class KeywordTest : public PageTest
{
protected:
    KeywordTest() { shareBackendWithinSuite(); }

    void SetUp() override
    {
        PageTest::SetUp();
        {
            std::lock_guard lock(primary->mutex());
            primary->data().erase("instagram_keyword");
        }
        signIn();
        selectStore(2);
        scriptPacks();
    }

    void scriptPacks()
    {
        scriptBoth("GET", "/channels/instagram/vitrines",
                   devserver::Reply::json(Json{{"data", Json{{"items", Json::array({Json{{"id", "p1"}, {"name", "بسته تابستان"}},
                                                                                    Json{{"id", ""}, {"name", "بی‌شناسه"}}})}}}}));
    }

    void scriptBoth(const std::string& method, const std::string& path, const devserver::Reply& reply, int times = -1)
    {
        primary->script(method, path, reply, times);
        fallback->script(method, path, reply, times);
    }

    std::vector<devserver::RecordedRequest> sent(const std::string& path, const std::string& method = "GET") const
    {
        return sentToEither(method, path);
    }

    static std::map<std::string, std::string> queryOf(const devserver::RecordedRequest& request)
    {
        std::map<std::string, std::string> query;
        for (const auto& [key, value] : request.query)
            query[key] = value;
        return query;
    }

    void dismissSnacks()
    {
        snackBars->clearQueue();
        snackBars->hideCurrent();
    }

    // Waits until a dialog of that name shows, and gives it.
    template<typename Dialog = QDialog>
    Dialog* waitForDialog(const QString& name)
    {
        Dialog* dialog = nullptr;
        waitUntil([&] {
            for (Dialog* d : root->findChildren<Dialog*>()) {
                if ((name.isEmpty() || d->objectName() == name) && d->isVisible())
                    dialog = d;
            }
            return dialog != nullptr;
        });
        return dialog;
    }
};

} // namespace orvanta::test
