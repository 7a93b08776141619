/*
 * Runs a page's loads and lets only the newest one change what is shown. begin() gives each load a
 * new generation number; once an answer is in, the load compares that number with m_generation and
 * gives up if they differ. loadMore() takes no number of its own but remembers the current one, so
 * a list load started meanwhile makes its answer stale. Records are handed to the page before the
 * closing changed(), so a redraw finds them in place.
 */
#include "core/page/page_state.h"

namespace orvanta {

Q_LOGGING_CATEGORY(lcPageState, "orvanta.page")

namespace {

// One page of a list, or nothing with why in `failure`. Awaited at once:
// `failure` outlives it.
QCoro::Task<std::optional<answer::ListPage>> fetchPage(const PageState::PageRequest& request, int number, QString& failure)
{
    try {
        co_return answer::listPage(co_await request(number));
    } catch (const ApiException& e) {
        failure = e.message();
    } catch (const std::exception& e) {
        qCWarning(lcPageState) << "unreadable answer:" << e.what();
        failure = answer::unreadableMessage();
    }
    co_return std::nullopt;
}

} // namespace

PageState::PageState(QObject* parent)
    : QObject(parent)
{
}

PageState::~PageState() = default;

void PageState::setContent()
{
    // Makes a load on its way stale. It will then no longer clear m_fetching itself, so that
    // happens here.
    ++m_generation;
    m_fetching = false;
    m_status = Status::content;
    m_error.clear();
    emit changed();
}

quint64 PageState::begin(LoadMode mode)
{
    // A next page still on its way belongs to the old list.
    m_loadingMore = false;
    m_fetching = true;
    // A quiet or background load keeps the screen only if content is there; after an error it
    // shows loading like a loud one.
    if (mode == LoadMode::loud || m_status != Status::content) {
        m_status = Status::loading;
        m_error.clear();
    }
    emit changed();
    return ++m_generation;
}

void PageState::fail(quint64 generation, LoadMode mode, const QString& message)
{
    if (!isCurrent(generation))
        return;
    m_fetching = false;
    if (mode == LoadMode::background && m_status == Status::content) {
        emit changed();
        emit notice(message);
        return;
    }
    m_status = Status::error;
    m_error = message;
    emit changed();
}

void PageState::succeed(quint64 generation)
{
    if (!isCurrent(generation))
        return;
    m_fetching = false;
    m_status = Status::content;
    m_error.clear();
    emit changed();
}

void PageState::setFirstPage(const answer::ListPage& page)
{
    ++m_generation;
    m_fetching = false;
    m_loadingMore = false;
    m_status = Status::content;
    m_error.clear();
    applyPaging(page, true);
    emit changed();
}

void PageState::invalidate()
{
    ++m_generation;
    m_loadingMore = false;
    if (m_fetching) {
        m_fetching = false;
        emit changed();
    }
}

bool PageState::canLoadMore() const
{
    return m_status == Status::content && !m_fetching && !m_loadingMore && m_lastPage && m_page < *m_lastPage;
}

void PageState::applyPaging(const answer::ListPage& page, bool first)
{
    if (first) {
        m_page = page.currentPage.value_or(1);
        // Without a last page in the answer the current one stands in, so canLoadMore() says no.
        m_lastPage = page.lastPage.value_or(m_page);
        m_total = page.total;
        return;
    }
    // A later page that leaves out these values does not erase the known ones.
    if (page.lastPage)
        m_lastPage = page.lastPage;
    if (page.total)
        m_total = page.total;
}

OwnedTask<bool> PageState::loadList(LoadMode mode, PageRequest request, std::function<void(answer::ListPage&&)> apply)
{
    // With just page 1 on screen, the plain load below does the same job.
    if (m_reloadsPagesShown && mode != LoadMode::loud && m_status == Status::content && m_page > 1)
        co_return co_await reloadPages(mode, m_page, std::move(request), std::move(apply));
    m_page = 1;
    co_return co_await load(
        mode, [request] { return request(1); }, [](const Json& reply) { return answer::listPage(reply); },
        [this, apply](answer::ListPage&& page) {
            applyPaging(page, true);
            apply(std::move(page));
        });
}

OwnedTask<bool> PageState::reloadPages(LoadMode mode, int pages, PageRequest request, std::function<void(answer::ListPage&&)> apply)
{
    if (mode == LoadMode::background && m_fetching)
        co_return false;
    const quint64 generation = begin(mode);
    answer::ListPage list;
    int loaded = 0;
    QString failure;
    while (loaded < pages) {
        std::optional<answer::ListPage> page = co_await fetchPage(request, loaded + 1, failure);
        if (!isCurrent(generation))
            co_return false;
        // The pages before the failed one are kept; `failure` holds the reason for the notice at
        // the end.
        if (!page)
            break;
        ++loaded;
        if (loaded == 1) {
            list = std::move(*page);
        } else {
            for (Json& item : page->items)
                list.items.push_back(std::move(item));
            if (page->lastPage)
                list.lastPage = page->lastPage;
            if (page->total)
                list.total = page->total;
        }
        // The list may have shrunk since it was paged through.
        if (list.lastPage.value_or(loaded) <= loaded)
            break;
    }
    // Not even page 1 came, so this is an ordinary failed load.
    if (loaded == 0) {
        fail(generation, mode, failure);
        co_return false;
    }
    // The last page really fetched becomes m_page: if 3 were shown and the third failed, it is 2,
    // and loadMore() asks for 3 next.
    list.currentPage = loaded;
    applyPaging(list, true);
    apply(std::move(list));
    succeed(generation);
    if (!failure.isEmpty())
        emit notice(failure);
    co_return true;
}

OwnedTask<bool> PageState::loadMore(PageRequest request, std::function<void(answer::ListPage&&)> append)
{
    if (!canLoadMore())
        co_return false;
    const quint64 generation = m_generation;
    const int next = m_page + 1;
    m_loadingMore = true;
    emit changed();
    QString failure;
    std::optional<answer::ListPage> page = co_await fetchPage(request, next, failure);
    // m_loadingMore is left alone here: it may already belong to a next page of the newer list.
    if (!isCurrent(generation))
        co_return false;
    m_loadingMore = false;
    if (!page) {
        emit changed();
        emit notice(failure);
        co_return false;
    }
    // The number asked for counts, not the one in the answer, and it moves on only after success.
    m_page = next;
    applyPaging(*page, false);
    append(std::move(*page));
    emit changed();
    co_return true;
}

} // namespace orvanta
