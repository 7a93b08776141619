#pragma once

#include "core/widgets/app_dialog.h"
#include "core/widgets/app_form_sheet.h"
#include "support/page_fixture.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace orvanta::test {

// The Instagram store's owner signed in, with a page pushed over a home.
class EngageTest : public PageTest
{
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        signIn();
        selectStore(2);
        navigator->setRoot(new QWidget);
        ASSERT_TRUE(drainEvents());
    }

    template<typename Page>
    Page* open(Page* page)
    {
        pushed.push_back(navigator->push(page));
        EXPECT_TRUE(waitUntil([&] { return page->state().hasContent() || page->state().hasError(); }));
        return page;
    }

    // What reached either server for a method and path, in arrival order.
    std::vector<devserver::RecordedRequest> sent(const std::string& method, const std::string& path) const
    {
        std::vector<devserver::RecordedRequest> all;
        for (const auto* server : {primary.get(), fallback.get()})
            for (const auto& r : server->requestsTo(path))
                if (r.method == method && !r.refused)
                    all.push_back(r);
        std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.arrival < b.arrival; });
        return all;
    }

    // Waits until the snack bar has shown the text (those before it hurried off).
    bool snacked(const QString& text)
    {
        return waitUntil([&] {
            if (snackBars->lastShown() != text && snackBars->isShowing())
                snackBars->hideCurrent();
            return snackBars->lastShown() == text;
        });
    }

    template<typename T = QWidget>
    T* waitFor(const QString& name)
    {
        T* found = nullptr;
        EXPECT_TRUE(waitUntil([&] { return (found = root->findChild<T*>(name)) != nullptr && found->isVisible(); })) << name.toStdString();
        return found;
    }

    // Widgets of a name the page shows now (rows it replaced wait to be deleted).
    static int shown(const QWidget* page, const char* name)
    {
        int count = 0;
        for (const QWidget* w : page->findChildren<QWidget*>(QString::fromLatin1(name)))
            count += !w->property("removed").toBool();
        return count;
    }

    static void type(QLineEdit* field, const QString& text)
    {
        field->setFocus();
        field->selectAll();
        field->insert(text);
    }

    static void type(QPlainTextEdit* field, const QString& text)
    {
        field->setFocus();
        field->selectAll();
        field->insertPlainText(text);
    }

    std::vector<QCoro::Task<QVariant>> pushed;
};

} // namespace orvanta::test
