// The player's mailbox ("Panel_mail"): a paged list of mails (6 a page), each row collapsed to its
// title line and expandable to the full text, the sender, the date and time and the attachments
// with a button that takes them. Expanding an unread mail marks it read on the server (1103);
// taking the attachments asks the server for them (1102) and plays the success animation when the
// server hands something over. Answers are handled only while the dialog is shown; rows of unknown
// mail ids are ignored.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "hall/HallRewardDialog.h"
#include "hall/PagedList.h"

namespace eng::ui {
class ListView;
class Widget;
}  // namespace eng::ui

class MailUI : public HallRewardDialog {
public:
    enum showStatus { kCollapsed = 0, kExpanded = 1 };
    static constexpr uint8_t kRead = 1;
    static constexpr uint8_t kHasAttachment = 2;
    static constexpr uint8_t kAttachmentTaken = 4;
    static constexpr int kSuccessTag = 1;
    static constexpr int kSuccessTurnTag = 2;

    // The row's record (its user object): the mail id and state, the shown status and the row's
    // collapsed and expanded heights.
    class SizeInfo : public eng::Ref {
    public:
        bool init() { return true; }
        uint32_t mailId = 0;
        uint8_t state = 0;
        showStatus status = kCollapsed;
        eng::Size collapsed;
        eng::Size expanded;
        eng::Size extra;
    };

    static MailUI* create();
    bool init() override;
    std::string getDescription() const override { return "MailUI"; }
    void open() override;

    void sendMsg();
    eng::ui::Widget* getMailById(unsigned id) const;
    void initAttachGoodsCfg();
    // The attachment's amount text.
    std::string attachmentText(int type, long long amount) const;
    // Expands or collapses the row.
    void showMail(eng::ui::Widget* row, showStatus status);
    static SizeInfo* infoOf(eng::Node* row);
    const PagedList& paging() const { return m_paging; }
    eng::ui::ListView* getList() const { return m_paging.getList(); }

private:
    void initUI();
    void onMailList(const CSProto::CMD_GET_MAILLISTSC& page);
    void fillRow(eng::ui::Widget* row, const CSProto::MailBaseInfo& mail);
    void onAttachment(const CSProto::CMD_GET_MAILATTACHSC& answer);
    void onState(const CSProto::CMD_MAILSTAT_CHANGESC& answer);
    void playSuccess();

    PagedList m_paging;
    std::map<int, std::string> m_attachTexts;
    std::map<uint32_t, std::vector<CSProto::PackObj>> m_attachments;
};
