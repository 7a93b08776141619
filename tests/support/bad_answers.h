#pragma once

#include "core/session/session_state.h"
#include "core/widgets/app_page.h"
#include "core/widgets/app_empty_state.h"
#include "core/widgets/app_error_state.h"
#include "dev_server.h"
#include "support/coro.h"
#include "support/page_fixture.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <QAbstractButton>
#include <QString>

#include <algorithm>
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

// One read of a form's load: where its record comes from and what it is.
struct FormRead
{
    std::string path;
    // The record is a list (menu items, categories) rather than an object.
    bool list = false;
    // An object record that must carry its sections: `{"data": {}}` is no answer.
    bool needsContent = false;
};

// Every answer that does not hold a form's record: with any of them the
// form must offer no save, so its defaults never go over what is stored.
inline std::vector<BadAnswer> misshapenAnswers(const FormRead& read)
{
    std::vector<BadAnswer> answers = unreadableAnswers();
    devserver::Reply nullBody = devserver::Reply::json(devserver::Json());
    nullBody.body = "null";
    answers.push_back({"a list", devserver::Reply::json(devserver::Json::array())});
    answers.push_back({"null", nullBody});
    answers.push_back({"a text", devserver::Reply::json(devserver::Json("ok"))});
    answers.push_back({"data of the other kind",
                       devserver::Reply::json(devserver::Json{{"data", read.list ? devserver::Json::object() : devserver::Json::array()}})});
    if (read.needsContent)
        answers.push_back({"a record without its sections", devserver::Reply::json(devserver::Json{{"data", devserver::Json::object()}})});
    return answers;
}

// A form that loads a record: its reads, and what starts its saves.
struct LoadingForm
{
    const char* name;
    std::function<QWidget*(SessionState&)> make;
    std::vector<FormRead> reads;
    // Object names of the buttons whose click saves (the first saves once
    // the form loaded; none: `trigger` saves).
    std::vector<QString> saveButtons;
    // Whatever else writes on its own (a switch that saves at once).
    std::function<void(QWidget*)> trigger = {};
    // Runs once the page is shown (a page whose first showing reads nothing).
    std::function<void(QWidget*)> opened = {};
};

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

// Each form against each misshapen answer of each of its reads, on both
// bases: the error view with retry, no save offered, and a save asked for
// anyway sends nothing; once the backend answers well, a retry loads and a
// save goes out.
class BadFormAnswersTest : public BadAnswersTest
{
protected:
    // Writes that reached either server since the sent log was cleared.
    std::vector<std::string> writes() const
    {
        std::vector<std::string> out;
        for (const devserver::RecordedRequest& request : allSentToEither()) {
            if (request.method != "GET")
                out.push_back(request.method + " " + request.path);
        }
        return out;
    }

    static std::vector<QAbstractButton*> buttons(QWidget* page, const LoadingForm& form)
    {
        std::vector<QAbstractButton*> found;
        for (const QString& name : form.saveButtons) {
            for (QAbstractButton* button : page->findChildren<QAbstractButton*>(name))
                found.push_back(button);
        }
        return found;
    }

    // Clicks every save the form has (also a hidden or disabled one: the
    // form itself must refuse) and its other writes.
    static void askToSave(QWidget* page, const LoadingForm& form)
    {
        for (QAbstractButton* button : buttons(page, form))
            emit button->clicked(false);
        if (form.trigger)
            form.trigger(page);
    }

    void expectNoWriteAfterMisshapenLoads(const std::vector<LoadingForm>& forms)
    {
        // A form that fails is told, and the next one still runs.
        for (const LoadingForm& form : forms) {
            for (const FormRead& read : form.reads)
                expectNoWriteAfterMisshapenLoads(form, read);
        }
    }

    void expectNoWriteAfterMisshapenLoads(const LoadingForm& form, const FormRead& read)
    {
        QWidget* page = nullptr;
        for (const BadAnswer& bad : misshapenAnswers(read)) {
            SCOPED_TRACE(std::string(form.name) + ", " + read.path + ": " + bad.name);
            clearAnswers();
            primary->script("GET", read.path, bad.reply);
            fallback->script("GET", read.path, bad.reply);
            if (!page) {
                page = show(form.make(*session));
                if (form.opened)
                    form.opened(page);
            } else if (AppErrorState* error = visibleError(page)) {
                error->retryButton()->click();
            } else {
                static_cast<AppPage*>(page)->reload();
            }
            // Loaded or failed: what it shows then is what it makes of the answer.
            ASSERT_TRUE(waitForIdle());
            EXPECT_NE(visibleError(page), nullptr) << "the misshapen answer was shown as a form";
            ASSERT_EQ(buttons(page, form).empty(), form.saveButtons.empty()) << "no save button found";
            for (QAbstractButton* button : buttons(page, form))
                EXPECT_FALSE(button->isVisibleTo(page) && button->isEnabled()) << button->objectName().toStdString() << " offers a save";
            clearSent();
            askToSave(page, form);
            ASSERT_TRUE(waitForIdle());
            EXPECT_EQ(writes(), std::vector<std::string>()) << "a save went out after a misshapen load";
        }
        SCOPED_TRACE(std::string(form.name) + ", " + read.path + ": the backend well again");
        clearAnswers();
        ASSERT_NE(visibleError(page), nullptr);
        visibleError(page)->retryButton()->click();
        ASSERT_TRUE(waitUntil([&] { return visibleError(page) == nullptr; })) << "the retry did not load";
        ASSERT_TRUE(waitForIdle());
        clearSent();
        if (const std::vector<QAbstractButton*> saves = buttons(page, form); !saves.empty())
            emit saves.front()->clicked(false);
        else
            form.trigger(page);
        ASSERT_TRUE(waitForIdle());
        EXPECT_FALSE(writes().empty()) << "no save after a good load";
    }
};

} // namespace orvanta::test
