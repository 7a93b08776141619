#pragma once

#include "core/session/session_state.h"
#include "core/widgets/app_empty_state.h"
#include "core/widgets/app_error_state.h"
#include "dev_server.h"
#include "support/coro.h"
#include "support/page_fixture.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

namespace orvanta::test {

// A 200 that no record or list reader can use.
struct BadAnswer
{
    const char* name;
    devserver::Reply reply;
};

inline std::vector<BadAnswer> unreadableAnswers()
{
    devserver::Reply page;
    page.body = "<html><body>ok</body></html>";
    page.contentType = "text/html";
    return {
        {"no JSON", page},
        {"data missing", devserver::Reply::json(devserver::Json{{"message", "ok"}})},
        {"data null", devserver::Reply::json(devserver::Json{{"data", nullptr}})},
        {"data a text", devserver::Reply::json(devserver::Json{{"data", "ok"}})},
    };
}

// The error view with retry a page shows (its own or its list's), or nullptr.
inline AppErrorState* visibleError(const QWidget* page)
{
    for (AppErrorState* error : page->findChildren<AppErrorState*>()) {
        if (error->isVisibleTo(page))
            return error;
    }
    return nullptr;
}

inline bool showsEmpty(const QWidget* page)
{
    for (const AppEmptyState* empty : page->findChildren<AppEmptyState*>()) {
        if (empty->isVisibleTo(page))
            return true;
    }
    return false;
}

// A page that loads, and the reads whose unreadable answer it must show as
// an error with retry (never as "nothing here", never by deciding on it).
struct LoadingPage
{
    const char* name;
    std::function<QWidget*(SessionState&)> make;
    std::vector<std::string> paths;
};

// Each page against each unreadable answer on both bases: the error view
// with retry, no empty view, and after the retry (the backend well again)
// the page without its error.
class BadAnswersTest : public PageTest
{
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        signIn();
    }

    void clearAnswers()
    {
        primary->clearScripts();
        fallback->clearScripts();
    }

    void expectErrorsWithRetry(const std::vector<LoadingPage>& pages)
    {
        for (const LoadingPage& loading : pages) {
            for (const BadAnswer& bad : unreadableAnswers()) {
                SCOPED_TRACE(std::string(loading.name) + ", " + bad.name);
                clearAnswers();
                for (const std::string& path : loading.paths) {
                    primary->script("GET", path, bad.reply);
                    fallback->script("GET", path, bad.reply);
                }
                QWidget* page = show(loading.make(*session));
                ASSERT_TRUE(waitUntil([&] { return visibleError(page) != nullptr; })) << "no error view";
                ASSERT_TRUE(waitForIdle());
                AppErrorState* error = visibleError(page);
                ASSERT_NE(error, nullptr);
                EXPECT_FALSE(error->messageLabel()->text().isEmpty());
                EXPECT_FALSE(showsEmpty(page)) << "an unreadable answer shown as empty";

                clearAnswers();
                error->retryButton()->click();
                EXPECT_TRUE(waitUntil([&] { return visibleError(page) == nullptr; })) << "the retry did not load";
                ASSERT_TRUE(waitForIdle());
                EXPECT_EQ(visibleError(page), nullptr);
            }
        }
    }
};

} // namespace orvanta::test
