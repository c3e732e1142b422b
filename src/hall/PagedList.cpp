#include "hall/PagedList.h"

#include "engine/ui/ListView.h"

void PagedList::attach(eng::ui::ListView* list, Request request) {
    m_list = list;
    m_request = std::move(request);
    if (!list) return;
    list->eng::ui::ScrollView::addEventListener([this](eng::Ref*, eng::ui::ScrollView::EventType type) {
        if (type == eng::ui::ScrollView::EventType::SCROLL_TO_BOTTOM) next();
    });
}

void PagedList::restart() {
    if (m_list) m_list->removeAllItems();
    m_page = 1;
    m_loading = true;
    if (m_request) m_request(1);
}

bool PagedList::next() {
    if (m_loading || m_page >= m_pageCount) return false;
    ++m_page;
    m_loading = true;
    if (m_request) m_request(m_page);
    return true;
}

void PagedList::answered(int page, int pageCount) {
    if (page == 1 && m_list) m_list->scrollToTop(0.001f, false);
    m_pageCount = pageCount;
    m_loading = false;
}

void PagedList::reset(int page, int pageCount) {
    m_page = page;
    m_pageCount = pageCount;
    m_loading = false;
}
