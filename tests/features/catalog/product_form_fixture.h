/*
 * Drives the product editor for the tests: each opening pushes a fresh page over an empty root,
 * and the helpers type into its fields by object name, answer its dialogs and read back what it
 * sent. The helpers share the page pointer, the pending close task and the collected snack texts,
 * so a test has to open the editor before it touches a field. A new opening replaces the page and
 * its close task, while snacks gather over the whole test.
 */
#pragma once

#include "catalog_data.h"
#include "core/widgets/app_dialog.h"
#include "core/widgets/snack_bar_host.h"
#include "features/catalog/product_form_fields.h"
#include "features/catalog/product_form_page.h"
#include "support/page_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

using namespace orvanta::catalog;

namespace orvanta::test {

using devserver::Json;
using devserver::Reply;

// The product editor pushed over an empty root, the seeded owner of store 1
// signed in; snack bars collected.
class ProductFormTest : public PageTest
{
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        signIn();
        QObject::connect(snackBars, &SnackBarHost::shown, snackBars, [this](const QString& text) { snacks << text; });
    }

    void TearDown() override
    {
        // Dialogs are rejected while the page still exists, since a task of the page may be
        // waiting for their answer. The root goes next, and the base is torn down last.
        closeDialogs();
        root.reset();
        EXPECT_TRUE(waitForIdle());
        PageTest::TearDown();
    }

    ProductFormPage* open(std::optional<qint64> id = std::nullopt, std::optional<ProductImportDraft> draft = std::nullopt)
    {
        // Clears the request record, so that bodies() counts only what this opening sent.
        clearSent();
        page = new ProductFormPage(*session, id, std::move(draft));
        navigator->setRoot(new QWidget);
        closed.emplace(navigator->push(page));
        settle();
        return page;
    }

    void settle()
    {
        // Loading has to end first; the idle check then catches requests that follow the load.
        EXPECT_TRUE(waitUntil([&] { return !page->state().isLoading(); }));
        EXPECT_TRUE(waitForIdle());
    }

    template<typename T = QLineEdit>
    T* field(const char* name, int index = 0) const
    {
        const auto found = page->findChildren<T*>(QString::fromLatin1(name));
        return index < found.size() ? found[index] : nullptr;
    }

    void setText(const char* name, const QString& text, int index = 0)
    {
        QLineEdit* edit = field(name, index);
        // A failed assertion leaves only this helper; the calling test carries on.
        ASSERT_NE(edit, nullptr) << name;
        edit->setText(text);
    }

    // The bodies sent to a path, in order.
    std::vector<Json> bodies(const std::string& method, const std::string& path) const
    {
        std::vector<Json> list;
        for (const auto& request : sentToEither(path)) {
            if (request.method == method)
                list.push_back(request.json());
        }
        return list;
    }

    static std::vector<std::string> keys(const Json& object)
    {
        std::vector<std::string> list;
        for (auto it = object.begin(); it != object.end(); ++it)
            list.push_back(it.key());
        return list;
    }

    template<typename T>
    T* waitForOpen() const
    {
        // Stays null when no such dialog shows before the wait runs out, so callers check it.
        T* found = nullptr;
        waitUntil([&] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* dialog = qobject_cast<T*>(widget); dialog && dialog->isVisible())
                    found = dialog;
            }
            return found != nullptr;
        });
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

    // Runs the page's task while a dialog it opens is answered.
    template<typename Task>
    void answering(Task&& task, bool confirm)
    {
        // The task is started but not awaited: it cannot finish before its dialog is answered, and
        // that happens below.
        auto running = detail::asTask(std::forward<Task>(task));
        auto* dialog = waitForOpen<AppDialog>();
        ASSERT_NE(dialog, nullptr);
        confirm ? dialog->accept() : dialog->reject();
        run(std::move(running));
    }

    bool waitForSnack(const QString& text) { return waitUntil([&] { return snacks.contains(text); }); }

    // The editor's result once it has closed.
    QVariant result()
    {
        EXPECT_TRUE(waitUntil([&] { return closed->isReady(); }));
        // Moves the task out, so it can be read once per opening.
        return run(std::move(*closed));
    }

    QStringList snacks;
    ProductFormPage* page = nullptr;
    std::optional<QCoro::Task<QVariant>> closed;
};

} // namespace orvanta::test
