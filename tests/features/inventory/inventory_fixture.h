#pragma once

#include "core/widgets/app_dialog.h"
#include "support/page_fixture.h"

#include <QApplication>
#include <QDialog>
#include <QStringList>

#include <gtest/gtest.h>

#include <map>

namespace orvanta::test {

// A page test signed in as the seeded owner (or another role) with every
// snack bar text collected in order.
class InventoryTest : public PageTest
{
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        QObject::connect(snackBars, &SnackBarHost::shown, snackBars, [this](const QString& text) {
            snacks << text;
            // The next one in the queue shows at once.
            QMetaObject::invokeMethod(snackBars, [host = snackBars] { host->hideCurrent(); }, Qt::QueuedConnection);
        });
    }

    void TearDown() override
    {
        closeDialogs();
        navigator->setRoot(new QWidget);
        EXPECT_TRUE(waitForIdle());
        PageTest::TearDown();
    }

    // The seeded owner's role in every store becomes `role` (sign in or
    // select the store after it).
    void setRole(const std::string& role)
    {
        std::lock_guard lock(primary->mutex());
        for (devserver::Json& store : primary->data()["stores"]) {
            for (devserver::Json& member : store["members"]) {
                if (member["user_id"] == 1)
                    member["role"] = role;
            }
        }
    }

    std::vector<devserver::RecordedRequest> sent(const std::string& method, const std::string& path) const
    {
        return sentToEither(method, path);
    }

    std::map<std::string, std::string> lastQuery(const std::string& path) const
    {
        const auto requests = sent("GET", path);
        std::map<std::string, std::string> query;
        if (!requests.empty())
            query.insert(requests.back().query.begin(), requests.back().query.end());
        return query;
    }

    // Whether a GET of the path went out with exactly this query.
    bool asked(const std::string& path, const std::multimap<std::string, std::string>& query) const
    {
        for (const auto& request : sent("GET", path)) {
            if (request.query == query)
                return true;
        }
        return false;
    }

    template<typename T>
    T* openWidget(const QString& name = {}) const
    {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* widget = qobject_cast<T*>(top); widget && widget->isVisible() && (name.isEmpty() || widget->objectName() == name))
                return widget;
            for (T* widget : top->findChildren<T*>(name)) {
                if (widget->isVisible())
                    return widget;
            }
        }
        return nullptr;
    }

    template<typename T>
    T* waitForOpen(const QString& name = {})
    {
        T* found = nullptr;
        waitUntil([&] { return (found = openWidget<T>(name)) != nullptr; });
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

    bool snacked(const QString& text) const { return snacks.contains(text); }

    QStringList snacks;
};

} // namespace orvanta::test
