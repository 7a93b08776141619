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
#include <ostream>
#include <string>
#include <utility>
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

// What a form's backend calls a record never saved, beside an empty one.
enum class Empty
{
    // Nothing more: no "data" is no answer.
    never,
    // A missing or null "data" (at either level of an envelope).
    missing,
    // That, and a "data" of another type ("a map, else empty").
    missingOrOther,
};

// Whether a backend that reads `empty` so takes an unreadable answer as a
// record never saved.
inline bool readsAsEmpty(const std::string& answer, Empty empty)
{
    const bool missing = answer == "data missing" || answer == "data null";
    const bool other = answer == "data a text";
    return (missing && empty != Empty::never) || (other && empty == Empty::missingOrOther);
}

// One read of a form's load: where its record comes from and what it is.
struct FormRead
{
    std::string path;
    // The record is a list (menu items, categories) rather than an object.
    bool list = false;
    // An object record that must carry its sections: `{"data": {}}` is no answer.
    bool needsContent = false;
    Empty empty = Empty::never;
    // The record sits in an envelope: {"data": {"mode", "data": record}}.
    bool envelope = false;
};

namespace answers {

inline devserver::Reply json(devserver::Json body)
{
    return devserver::Reply::json(std::move(body));
}

// A record of the other kind than the read's (an object for a list).
inline devserver::Json otherKind(const FormRead& read)
{
    return read.list ? devserver::Json::object() : devserver::Json::array();
}

// The read's record, empty, in its place.
inline devserver::Reply emptyRecord(const FormRead& read)
{
    if (read.envelope)
        return json({{"data", {{"mode", "own"}, {"data", read.list ? devserver::Json::array() : devserver::Json::object()}}}});
    return json({{"data", read.list ? devserver::Json::array() : devserver::Json::object()}});
}

} // namespace answers

// Every answer that does not hold a form's record: with any of them the
// form must offer no save, so its defaults never go over what is stored.
inline std::vector<BadAnswer> misshapenAnswers(const FormRead& read)
{
    std::vector<BadAnswer> all = unreadableAnswers();
    std::vector<BadAnswer> bad;
    for (BadAnswer& answer : all) {
        if (!readsAsEmpty(answer.name, read.empty))
            bad.push_back(std::move(answer));
    }
    devserver::Reply nullBody = devserver::Reply::json(devserver::Json());
    nullBody.body = "null";
    bad.push_back({"a list", answers::json(devserver::Json::array())});
    bad.push_back({"null", nullBody});
    bad.push_back({"a text", answers::json(devserver::Json("ok"))});
    if (read.empty != Empty::missingOrOther) {
        if (read.envelope) {
            bad.push_back({"an envelope of the other kind", answers::json({{"data", devserver::Json::array()}})});
            bad.push_back({"data of the other kind in the envelope", answers::json({{"data", {{"mode", "own"}, {"data", answers::otherKind(read)}}}})});
        } else {
            bad.push_back({"data of the other kind", answers::json({{"data", answers::otherKind(read)}})});
        }
    }
    if (read.needsContent)
        bad.push_back({"a record without its sections", answers::json({{"data", devserver::Json::object()}})});
    return bad;
}

// Every answer of a record never saved: with any of them the form opens with
// its defaults under its note, and a save sends the defaults' body.
inline std::vector<BadAnswer> emptyAnswers(const FormRead& read)
{
    std::vector<BadAnswer> empty;
    if (!read.needsContent)
        empty.push_back({"data empty", answers::emptyRecord(read)});
    if (read.empty == Empty::never)
        return empty;
    if (read.envelope)
        empty.push_back({"an envelope without its data", answers::json({{"data", {{"mode", "shared"}}}})});
    empty.push_back({"data missing", answers::json({{"message", "ok"}})});
    empty.push_back({"data null", answers::json({{"data", nullptr}})});
    if (read.empty == Empty::missingOrOther) {
        empty.push_back({"data a text", answers::json({{"data", "ok"}})});
        empty.push_back({"data of the other kind", answers::json({{"data", read.envelope ? devserver::Json::array() : answers::otherKind(read)}})});
    }
    return empty;
}

// A write a form sends: "PUT /path" and its body.
struct SentWrite
{
    std::string request;
    devserver::Json body;

    bool operator==(const SentWrite&) const = default;
    friend void PrintTo(const SentWrite& write, std::ostream* out) { *out << write.request << " " << write.body.dump(); }
};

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
    // Loads well before the first misshapen answer: a save that needs a
    // record (moving a category) can only be tried over one.
    bool loadsFirst = false;
    // What the first save sends after a load of nothing stored: the body of
    // the form's defaults.
    std::vector<SentWrite> emptySaves = {};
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
    // What its backend calls nothing stored yet is no error (a form's table
    // checks it).
    Empty empty = Empty::never;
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
                if (readsAsEmpty(bad.name, loading.empty))
                    continue;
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
        for (const SentWrite& write : sentWrites())
            out.push_back(write.request);
        return out;
    }

    std::vector<SentWrite> sentWrites() const
    {
        std::vector<SentWrite> out;
        for (const devserver::RecordedRequest& request : allSentToEither()) {
            if (request.method != "GET")
                out.push_back({request.method + " " + request.path, request.json()});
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
        if (form.loadsFirst) {
            SCOPED_TRACE(std::string(form.name) + ": loaded well first");
            clearAnswers();
            page = show(form.make(*session));
            if (form.opened)
                form.opened(page);
            ASSERT_TRUE(waitForIdle());
            ASSERT_EQ(visibleError(page), nullptr);
        }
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

    // Each form against each answer of a record never saved, on both bases:
    // the form, its defaults under the note that nothing is saved yet, and
    // its first save sends the defaults' body. A read that cannot take an
    // answer gets its own empty record meanwhile.
    void expectDefaultsAfterEmptyLoads(const std::vector<LoadingForm>& forms)
    {
        for (const LoadingForm& form : forms) {
            std::vector<std::string> cases;
            for (const FormRead& read : form.reads) {
                for (const BadAnswer& empty : emptyAnswers(read)) {
                    if (std::find(cases.begin(), cases.end(), empty.name) == cases.end())
                        cases.push_back(empty.name);
                }
            }
            ASSERT_FALSE(cases.empty()) << form.name;
            for (const std::string& name : cases)
                expectDefaultsAfterEmptyLoad(form, name);
        }
    }

    void expectDefaultsAfterEmptyLoad(const LoadingForm& form, const std::string& name)
    {
        SCOPED_TRACE(std::string(form.name) + ": " + name);
        clearAnswers();
        for (const FormRead& read : form.reads) {
            devserver::Reply reply = answers::emptyRecord(read);
            for (const BadAnswer& empty : emptyAnswers(read)) {
                if (empty.name == name)
                    reply = empty.reply;
            }
            primary->script("GET", read.path, reply);
            fallback->script("GET", read.path, reply);
        }
        QWidget* page = show(form.make(*session));
        if (form.opened)
            form.opened(page);
        ASSERT_TRUE(waitForIdle());
        ASSERT_EQ(visibleError(page), nullptr) << "a record never saved was shown as a failed load";
        auto* note = page->findChild<QWidget*>(QStringLiteral("startsEmptyNote"));
        ASSERT_NE(note, nullptr);
        EXPECT_TRUE(note->isVisibleTo(page)) << "no note that nothing is saved yet";
        clearSent();
        if (const std::vector<QAbstractButton*> saves = buttons(page, form); !saves.empty()) {
            EXPECT_TRUE(saves.front()->isEnabled()) << saves.front()->objectName().toStdString() << " offers no save";
            emit saves.front()->clicked(false);
        } else {
            form.trigger(page);
        }
        ASSERT_TRUE(waitForIdle());
        EXPECT_EQ(sentWrites(), form.emptySaves);
    }
};

} // namespace orvanta::test
