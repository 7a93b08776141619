#pragma once

#include "catalog_data.h"
#include "catalog_jobs.h"
#include "core/widgets/app_dialog.h"
#include "core/widgets/record_list_model.h"
#include "core/widgets/record_list_view.h"
#include "core/widgets/snack_bar_host.h"
#include "features/catalog/products_page.h"
#include "support/page_fixture.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScrollBar>
#include <QTest>

#include <chrono>
#include <map>

using namespace orvanta::catalog;

namespace orvanta::test {

using devserver::Json;
using devserver::Reply;
using QueryMap = std::multimap<std::string, std::string>;

// The product list over the seeded store 1 (45 products, 20 a page), the
// owner signed in, catalog jobs done by their first poll and short polls.
class ProductsTest : public PageTest
{
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        AppTimings fast = AppTimings::current();
        fast.catalogJobPoll = std::chrono::milliseconds(5);
        fast.productSearchDebounce = std::chrono::milliseconds(120);
        quick.emplace(fast);
        signIn();
        devserver::catalog::setJobPace(*primary, std::chrono::milliseconds(0));
        devserver::catalog::setJobPace(*fallback, std::chrono::milliseconds(0));
        QObject::connect(snackBars, &SnackBarHost::shown, snackBars, [this](const QString& text) { snacks << text; });
    }

    void TearDown() override
    {
        closeDialogs();
        root.reset();
        EXPECT_TRUE(waitForIdle());
        PageTest::TearDown();
        quick.reset();
    }

    ProductsPage* open()
    {
        page = show(new ProductsPage(*session));
        settle();
        return page;
    }

    // Until no load is on its way.
    void settle()
    {
        ASSERT_TRUE(waitUntil([&] { return !page->state().isFetching() && !page->state().isLoadingMore(); }));
        ASSERT_TRUE(waitForIdle());
    }

    QueryMap lastQuery(const std::string& path) const
    {
        const auto requests = sentToEither(path);
        return requests.empty() ? QueryMap{} : requests.back().query;
    }

    // The names of the products on the list, in order.
    QStringList names() const
    {
        QStringList list;
        for (const Json& product : page->products())
            list << QString::fromStdString(product.value("name", std::string()));
        return list;
    }

    // The row of the loaded product with this name, or -1.
    int rowNamed(const QString& name) const { return static_cast<int>(names().indexOf(name)); }

    // The names of the store's first page under a sort, as the backend has them.
    QStringList firstPageNames(const std::string& sort) const
    {
        std::lock_guard lock(primary->mutex());
        devserver::catalog::ListQuery query;
        query.sort = sort;
        QStringList list;
        for (const Json* product : devserver::catalog::matching(*primary, 1, query)) {
            if (list.size() == 20)
                break;
            list << QString::fromStdString(product->value("name", std::string()));
        }
        return list;
    }

    qint64 idAt(int row) const { return *page->list()->records()->idAt(row); }

    // Scrolls to the end of the grid so that the next page is asked for.
    void scrollToEnd()
    {
        RecordListView* list = page->list();
        list->rowRect(0);
        ASSERT_TRUE(drainEvents());
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
        ASSERT_TRUE(drainEvents());
    }

    // Types text key by key, as a keyboard would; QTest::keyClicks takes only ASCII.
    static void type(QWidget* widget, const QString& text)
    {
        for (const QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(widget, &press);
            QApplication::sendEvent(widget, &release);
        }
    }

    // Waits for an answer of the page's session whose URL holds `part`.
    bool waitForAnswer(const QString& part)
    {
        bool done = false;
        QObject context;
        QObject::connect(&session->api().network(), &QNetworkAccessManager::finished, &context,
                         [&](QNetworkReply* reply) { done = done || reply->url().toString().contains(part); });
        return waitUntil([&] { return done; });
    }

    template<typename T>
    T* openWidget() const
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* found = qobject_cast<T*>(widget); found && found->isVisible())
                return found;
            if (widget->isVisible()) {
                for (T* found : widget->findChildren<T*>()) {
                    if (found->isVisible())
                        return found;
                }
            }
        }
        return nullptr;
    }

    template<typename T>
    T* waitForOpen() const
    {
        T* found = nullptr;
        waitUntil([&] { return (found = openWidget<T>()) != nullptr; });
        return found;
    }

    // Answers the open confirmation dialog.
    void answerDialog(bool confirm)
    {
        auto* dialog = waitForOpen<AppDialog>();
        ASSERT_NE(dialog, nullptr);
        confirm ? dialog->accept() : dialog->reject();
        ASSERT_TRUE(drainEvents());
    }

    void closeDialogs()
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible())
                dialog->reject();
        }
        EXPECT_TRUE(drainEvents());
    }

    // Snack bars shown since the last reset; a reset also takes the one on
    // screen away, so the next one shows at once.
    QString lastSnack() const { return snacks.isEmpty() ? QString() : snacks.last(); }
    bool waitForSnack(const QString& text) { return waitUntil([&] { return snacks.contains(text); }); }
    void resetSnacks()
    {
        snackBars->clearQueue();
        snackBars->hideCurrent();
        snacks.clear();
    }

    QStringList snacks;

    ProductsPage* page = nullptr;
    std::optional<ScopedTimings> quick;
};

} // namespace orvanta::test
