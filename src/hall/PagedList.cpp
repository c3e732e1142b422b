/*
 * Keeps a list's paging state in step with requests that may be answered late or never. restart()
 * and next() set the page and the loading flag before send() records the request with its opening
 * and key; accept() checks an answer against that record, and answered() then clears the flag so
 * that next() can ask again.
 */
#include "hall/PagedList.h"

#include "engine/Clock.h"
#include "engine/Ref.h"
#include "engine/ui/ListView.h"

void PagedList::attach(eng::ui::ListView* list, Request request) {
    m_list = list;
    m_request = std::move(request);
    if (!list) return;
    list->eng::ui::ScrollView::addEventListener([this](eng::Ref*, eng::ui::ScrollView::EventType type) {
        if (type == eng::ui::ScrollView::EventType::SCROLL_TO_BOTTOM) next();
    });
}

void PagedList::send(int page) {
    const double now = eng::Clock::monotonic();
    while (!m_inAir.empty() && now - m_inAir.front().sentAt >= kLostAfterSeconds) m_inAir.pop_front();
    m_inAir.push_back(Asked{m_opening, m_key, page, now});
    if (m_request) m_request(page);
}

void PagedList::restart() {
    if (m_list) m_list->removeAllItems();
    ++m_opening;
    m_page = 1;
    m_loading = true;
    send(1);
}

bool PagedList::next() {
    if (m_loading || m_page >= m_pageCount) return false;
    ++m_page;
    m_loading = true;
    send(m_page);
    return true;
}

bool PagedList::accept(int page, long long key) {
    size_t at = 0;
    while (at < m_inAir.size() && (m_inAir[at].key != key || m_inAir[at].page != page)) ++at;
    if (at == m_inAir.size()) return false;
    const Asked asked = m_inAir[at];
    // It and the requests of that list before it (answered in order, or not at all) leave the air.
    std::deque<Asked> still;
    // If page 2 of an old opening and then page 1 of the new one are in the air, an answer for
    // page 1 drops both; entries of other keys stay.
    for (size_t i = 0; i < m_inAir.size(); ++i)
        if (i > at || m_inAir[i].key != key) still.push_back(m_inAir[i]);
    m_inAir.swap(still);
    return asked.opening == m_opening && asked.key == m_key && m_loading && page == m_page;
}

void PagedList::answered(int page, int pageCount) {
    if (page == 1 && m_list) m_list->scrollToTop(0.001f, false);
    m_pageCount = pageCount;
    m_loading = false;
}

void PagedList::reset(int page, int pageCount) {
    ++m_opening;
    m_page = page;
    m_pageCount = pageCount;
    m_loading = false;
}

bool PagedList::useTemplate(eng::ui::ListView* list, eng::ui::Widget* model, float margin) {
    if (!list || !model) return false;
    // This reference keeps the template alive between leaving its parent, which may hold the last
    // one, and becoming the list's model.
    eng::RefPtr<eng::ui::Widget> keep(model);
    model->removeFromParent();
    list->setItemModel(model);
    list->setItemsMargin(margin);
    return true;
}
