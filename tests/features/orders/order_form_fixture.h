#pragma once

#include "core/widgets/navigator.h"
#include "features/orders/order_form_page.h"
#include "support/page_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <optional>

using namespace orvanta::orders;

namespace orvanta::test {

// The manual order form pushed over a root page, as the order list opens it,
// on the seeded local backend with the owner signed in.
class OrderFormTest : public PageTest
{
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        signIn();
        show(new QWidget);
    }

    void TearDown() override
    {
        closeDialogs();
        // The push completes when the navigator goes; let it finish first.
        root.reset();
        EXPECT_TRUE(waitForIdle());
        driver.reset();
        PageTest::TearDown();
    }

    OrderFormPage* open(OrderFormPage::Prefill prefill = {})
    {
        page = new OrderFormPage(*session, std::move(prefill));
        driver.emplace(awaitRoute(page));
        EXPECT_TRUE(drainEvents());
        return page;
    }

    QCoro::Task<> awaitRoute(QWidget* pushedPage)
    {
        const QVariant value = co_await navigator->push(pushedPage);
        routeResult = value;
    }

    void waitLoaded()
    {
        ASSERT_TRUE(waitUntil([&] { return !page->isLoadingShipping() && !page->isLoadingWarehouses() && !page->isLoadingSuggestions(); }));
    }

    OrderFormPage* openLoaded(OrderFormPage::Prefill prefill = {})
    {
        open(std::move(prefill));
        waitLoaded();
        return page;
    }

    template<typename T = QLineEdit>
    T* field(const char* name) const
    {
        T* widget = page->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    QString text(const char* name) const { return field<QLabel>(name)->text(); }

    // The open widget of a sheet or dialog type (closed ones may linger until deleted).
    template<typename T>
    T* openWidget() const
    {
        for (T* widget : root->findChildren<T*>()) {
            if (widget->isVisible())
                return widget;
        }
        return nullptr;
    }

    template<typename T>
    T* waitForOpen()
    {
        T* found = nullptr;
        waitUntil([&] { return (found = openWidget<T>()) != nullptr; });
        return found;
    }

    void closeDialogs()
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible())
                dialog->reject();
        }
        EXPECT_TRUE(drainEvents());
    }

    // The bodies of POST "/orders" in the order they arrived.
    std::vector<devserver::Json> postedOrders() const
    {
        std::vector<devserver::Json> bodies;
        for (const auto& request : sentToEither("/orders")) {
            if (request.method == "POST")
                bodies.push_back(request.json());
        }
        return bodies;
    }

    // Types text key by key, as a keyboard would (validators see every key);
    // QTest::keyClicks takes only ASCII.
    static void type(QWidget* widget, const QString& text)
    {
        for (const QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(widget, &press);
            QApplication::sendEvent(widget, &release);
        }
    }

    void submit()
    {
        QTest::mouseClick(field<QAbstractButton>("submitButton"), Qt::LeftButton);
    }

    // The snack bar on screen (waiting for one to come), then dismissed with
    // the queue, so the next check sees only what comes after it.
    QString takeSnack()
    {
        waitUntil([&] { return snackBars->isShowing(); });
        const QString shown = snackBars->isShowing() ? snackBars->lastShown() : QString();
        snackBars->clearQueue();
        snackBars->hideCurrent();
        EXPECT_TRUE(drainEvents());
        return shown;
    }

    // A label without its bidi marks and isolates, as a reader sees the words.
    static QString plain(QString text)
    {
        for (const char16_t mark : {u'\u200E', u'\u200F', u'\u2066', u'\u2067', u'\u2068', u'\u2069'})
            text.remove(QChar(mark));
        return text;
    }

    static OrderLineDraft line(qint64 variantId, double price, qint64 quantity = 1)
    {
        OrderLineDraft draft;
        draft.variantId = variantId;
        draft.name = QStringLiteral("کالای %1").arg(variantId);
        draft.unitPrice = price;
        draft.quantity = quantity;
        return draft;
    }

    OrderFormPage* page = nullptr;
    std::optional<QCoro::Task<>> driver;
    // What the form's route completed with, once it did.
    std::optional<QVariant> routeResult;
};

} // namespace orvanta::test
