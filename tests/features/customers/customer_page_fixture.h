/*
 * Signs in before each test, opens one customer's page and keeps it in a shared field that the
 * finders, the dialog helpers and the waits read, so open has to run before them. A reply scripted
 * with serve must be in place before open, which loads the record at once. Widgets are looked up
 * by object name under the page, and requests are counted over both servers. Two free helpers type
 * text into a field and build lists of orders.
 */
#pragma once

// The customer page on the local backend: open a customer, find its parts,
// drive its dialogs.
#include "features/customers/customer_detail_page.h"

#include "core/widgets/app_cached_image.h"
#include "core/widgets/routes.h"
#include "core/l10n/app_formatters.h"
#include "support/page_fixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QKeyEvent>
#include <QToolButton>

using namespace orvanta::customers;

namespace orvanta::test {

class CustomerPageTest : public PageTest
{
public: // the table's checks read the page through the fixture
    void SetUp() override
    {
        PageTest::SetUp();
        signIn();
    }

    // The empty root takes the customer page off first; work still under way may then finish
    // before the base class takes down what it uses.
    void TearDown() override
    {
        navigator->setRoot(new QWidget);
        EXPECT_TRUE(waitForIdle());
        PageTest::TearDown();
    }

    CustomerDetailPage* open(qint64 id)
    {
        page = show(new CustomerDetailPage(*session, id));
        settle();
        return page;
    }

    void settle()
    {
        ASSERT_TRUE(waitUntil([&] { return !page->state().isFetching() && !page->state().isLoading(); }) && waitForIdle());
    }

    // A customer reply of exactly this record.
    void serve(qint64 id, Json record)
    {
        primary->script("GET", "/customers/" + std::to_string(id), devserver::Reply::json(Json{{"data", std::move(record)}}));
    }

    // Polls, since a dialog may open only after a reply. Hidden ones are skipped, as a closed
    // dialog can still be a child of the page. Returns null when none appears in time; press
    // checks for that.
    QDialog* dialog(const char* name)
    {
        QDialog* found = nullptr;
        waitUntil([&] {
            for (QDialog* d : page->findChildren<QDialog*>(QString::fromLatin1(name)))
                if (d->isVisible())
                    found = d;
            return found != nullptr;
        });
        return found;
    }

    void press(QDialog* d, const char* button)
    {
        // Old messages go before the click, so one read afterwards comes from this press.
        snackBars->clearQueue();
        snackBars->hideCurrent();
        ASSERT_NE(d, nullptr);
        auto* b = d->findChild<QPushButton*>(QString::fromLatin1(button));
        ASSERT_NE(b, nullptr) << button;
        b->click();
    }

    template<typename T = QWidget>
    T* find(const char* name) const
    {
        return page->findChild<T*>(QString::fromLatin1(name));
    }

    QString text(const char* name) const
    {
        auto* label = find<QLabel>(name);
        // A missing label gives a text that fails the comparison readably, where a null pointer
        // would crash the test.
        return label ? label->text() : QStringLiteral("<none>");
    }

    size_t sent(const std::string& path) const { return sentToEither(path).size(); }
    size_t gets(qint64 id) const
    {
        size_t n = 0;
        for (const auto& r : sentToEither("/customers/" + std::to_string(id)))
            n += r.method == "GET" ? 1 : 0;
        return n;
    }

    CustomerDetailPage* page = nullptr;
};

// Types as a keyboard would, so the field's validator sees every character
// (Persian digits have no key of their own).
inline void type(QLineEdit* field, const QString& text)
{
    for (const QChar c : text) {
        // The event can live on the stack because sendEvent delivers it before returning.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(field, &press);
    }
}

// Ids count up from 5000, so orders(3) holds 5000, 5001 and 5002.
inline Json orders(int count)
{
    Json list = Json::array();
    for (int i = 0; i < count; ++i)
        list.push_back(Json{{"id", 5000 + i}, {"status", "paid"}, {"created_at", "2026-12-01T10:00:00Z"}, {"total", 1000}});
    return list;
}

} // namespace orvanta::test
