/*
 * Checks the key and value table of Config.csv and the per-channel function switches. Table tests
 * write a file, have the shared GameConfig load it through reloadCfg or an "update_file_succ"
 * event, and then read it with typed getters that convert the stored text. Because the instance is
 * shared, a test has to load its own table before reading. One test parses the project's own table
 * instead of a written one, and the last ones rewrite functionCfg_3.ini between calls without any
 * reload.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <regex>
#include <set>

#include "CoreFixture.h"
#include "core/CFunctionCfgManager.h"
#include "core/GameConfig.h"
#include "core/ProcessSettings.h"
#include "engine/ui/ListView.h"

namespace {

class GameConfigTest : public CoreFixture {
protected:
    GameConfig* cfg() { return GameConfig::getInstance(); }
    // Writing alone changes nothing in the shared instance; the reload is what makes the new text
    // visible to the getters.
    void useConfig(const std::string& csv) {
        write("res/config/Config.csv", csv);
        cfg()->reloadCfg();
    }
};

TEST(GameConfigParse, LinesAreKeyCommaValueAndLaterKeysWin) {
    // The commented line is skipped, "c" has no comma and is dropped, "b,2,3" keeps just "2", and
    // the later "a,4" replaces "a,1". That leaves two keys.
    auto values = GameConfig::parseCfg("# a,0\na,1\nb,2,3\nc\na,4\n");
    EXPECT_EQ(values.size(), 2u);
    EXPECT_EQ(values["a"], "4");
    EXPECT_EQ(values["b"], "2");
    EXPECT_EQ(values.count("c"), 0u);
    auto raw = GameConfig::parseCfg(" k , v \r\nempty,\n,nokey\n");
    EXPECT_EQ(raw["k "], " v ");  // only the whole text is trimmed, and one carriage return per line
    EXPECT_EQ(raw["empty"], "");
    // A line that starts with a comma is kept, under the empty key.
    EXPECT_EQ(raw[""], "nokey");
}

TEST_F(GameConfigTest, GettersWithoutADefaultEnterMissingKeys) {
    useConfig("k,2.5\nbig,9000000000\ntext,abc\n");
    EXPECT_EQ(cfg()->getIntValue("x", 7), 7);
    EXPECT_FALSE(cfg()->hasKey("x"));
    // The order of these calls matters. A getter with a default leaves the table alone, but this
    // one enters "x", so the default of 7 given afterwards is no longer used and the result is 0.
    EXPECT_EQ(cfg()->getIntValue("x"), 0);
    EXPECT_TRUE(cfg()->hasKey("x"));
    EXPECT_EQ(cfg()->getIntValue("x", 7), 0);

    EXPECT_DOUBLE_EQ(cfg()->getDoubleValue("k"), 2.5);
    // Reading a fraction as an integer drops the part after the point.
    EXPECT_EQ(cfg()->getIntValue("k"), 2);
    // Nine billion does not fit in 32 bits, so this fails if the value passes through an int on
    // the way.
    EXPECT_EQ(cfg()->getInt64Value("big"), 9000000000LL);
    EXPECT_EQ(cfg()->getInt64Value("nobig", -3), -3);
    // The default covers a missing key, not bad text: "abc" is present and converts to 0, not 5.
    EXPECT_EQ(cfg()->getIntValue("text", 5), 0);
    EXPECT_DOUBLE_EQ(cfg()->getDoubleValue("text"), 0.0);
    EXPECT_DOUBLE_EQ(cfg()->getDoubleValue("nod", 1.5), 1.5);
    EXPECT_EQ(cfg()->getValue("nov", "dflt"), "dflt");
    EXPECT_EQ(cfg()->getValue("text"), "abc");
}

TEST_F(GameConfigTest, TimeValuesFollowTheLocalTimeZoneWithItsSummerTime) {
    useConfig("end,2016-1-31 23:59:59\nsummer,2016-7-1 12:00:00\nwinter,2016-1-15 12:00:00\n");
    // In a TZ string the sign is reversed, so "CST-8" is eight hours ahead of UTC. Noon on 1 July
    // is 1467374400 in UTC; minus 28800 gives 1467345600 there, and minus 7200 gives 1467367200 in
    // the second zone, where summer time applies.
    struct Zone {
        const char* tz;
        time_t end, summer, winter;
    } zones[] = {
        {"CST-8", 1454255999, 1467345600, 1452830400},                     // UTC+8 all year
        {"CET-1CEST,M3.5.0,M10.5.0/3", 1454281199, 1467367200, 1452855600},  // +1, +2 in summer
    };
    const char* saved = std::getenv("TZ");
    // The text is copied because setenv may invalidate the pointer that getenv returned.
    const std::string previous = saved ? saved : "";
    for (const auto& z : zones) {
        SCOPED_TRACE(z.tz);
        setenv("TZ", z.tz, 1);
        tzset();
        EXPECT_EQ(cfg()->getTimeValue("end"), z.end);
        EXPECT_EQ(cfg()->getTimeValue("summer"), z.summer);
        EXPECT_EQ(cfg()->getTimeValue("winter"), z.winter);
    }
    // An unset TZ is not the same as an empty one, so the two are restored differently. Later
    // tests in this process depend on the zone, the next one on UTC.
    if (saved)
        setenv("TZ", previous.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST_F(GameConfigTest, TimeValuesAreLocalTimeAndMissingFieldsCountAsZero) {
    useConfig("end,2016-1-31 23:59:59\nday,2016-2-1\nbad,soon\n");
    EXPECT_EQ(cfg()->getTimeValue("end"), 1454284799);  // TZ=UTC
    // With no time given, the hour, minute and second are zero: midnight, one second after "end".
    EXPECT_EQ(cfg()->getTimeValue("day"), 1454284800);
    EXPECT_EQ(cfg()->getTimeValue("missing"), 0);
    // Unlike the integer getter without a default, reading a missing time does not enter the key.
    EXPECT_FALSE(cfg()->hasKey("missing"));
    // "soon" yields no fields, so year, month and day are all 0. The tm structure counts years
    // from 1900 and months from 0, hence -1900 and -1, and mktime works out the expected value.
    struct tm t = {};
    t.tm_year = -1900;
    t.tm_mon = -1;
    EXPECT_EQ(cfg()->getTimeValue("bad"), std::mktime(&t));
}

TEST_F(GameConfigTest, OnlyAnUpdateWhoseFirstPathIsTheTableReloadsIt) {
    useConfig("a,1\nn,1.5\n");
    // This read comes before the file changes so that a converted number exists, which the last
    // check needs to show that a reload discards it.
    EXPECT_DOUBLE_EQ(cfg()->getDoubleValue("n"), 1.5);
    write("res/config/Config.csv", "a,2\nn,2.5\n");
    auto& events = eng::EventDispatcher::getInstance();
    // The table is in the list but not first, so the old value has to stay.
    events.dispatchCustomEvent("update_file_succ",
                               std::vector<std::string>{"config/String_new.csv", "config/Config.csv"});
    EXPECT_EQ(cfg()->getIntValue("a", 0), 1);
    // An empty list must be handled without looking at a first path.
    events.dispatchCustomEvent("update_file_succ", std::vector<std::string>{});
    EXPECT_EQ(cfg()->getIntValue("a", 0), 1);
    events.dispatchCustomEvent("update_file_succ", std::vector<std::string>{"config/Config.csv"});
    EXPECT_EQ(cfg()->getIntValue("a", 0), 2);
    // Numbers converted before the reload do not outlive it.
    EXPECT_DOUBLE_EQ(cfg()->getDoubleValue("n"), 2.5);
}

TEST_F(GameConfigTest, ListViewClippingFollowsTheTable) {
    useConfig("disable_listview_clippingitems,1\n");
    EXPECT_FALSE(getListViewClippingItemsDefault());
    // A list view made after the table loaded follows it.
    eng::RefPtr<eng::ui::ListView> off(eng::ui::ListView::create());
    EXPECT_FALSE(off->isClippingItemsEnabled());
    // Loading a table without the key turns clipping back on, so the setting does not linger from
    // the previous table.
    useConfig("other,1\n");
    EXPECT_TRUE(getListViewClippingItemsDefault());
    eng::RefPtr<eng::ui::ListView> on(eng::ui::ListView::create());
    EXPECT_TRUE(on->isClippingItemsEnabled());
}

TEST_F(GameConfigTest, AMissingTableGivesEveryDefault) {
    std::filesystem::remove(dir_ + "res/config/Config.csv");
    cfg()->reloadCfg();
    EXPECT_EQ(cfg()->getIntValue("cnt_retry_times", 1), 1);
    EXPECT_EQ(cfg()->getValue("cnt_retry_codes"), "");
}

TEST(GameConfigResources, ProjectTableHoldsEverySettingsKeyWithANumberWhereOneIsRead) {
    // HC_RES_DIR leads to the project's resources, so a wrong edit to the shipped table fails
    // here.
    std::ifstream in(std::string(HC_RES_DIR) + "/config/Config.csv");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    auto values = GameConfig::parseCfg(text);
    // The getters turn text that is not a number into 0 without complaint, so a mistyped value
    // would otherwise go unnoticed.
    const char* numbers[] = {"max_vip_level",
                             "eable_getapkinstallapkmd5_when_datamanager_cons",
                             "disable_listview_clippingitems",
                             "richtext_create_text_per_word",
                             "enable_uiconfig_ini",
                             "enable_uiconfig_cvs",
                             "max_toast_num",
                             "cnt_retry_times",
                             "enable_buyu_loseconnect_alert",
                             "pause_kickout_time",
                             "back_close_network_time",
                             "err_roundid_sync_second",
                             "login_timeout",
                             "bet_coin_sync_mac_time",
                             "bet_coin_delay_sync_time_limit",
                             "bet_coin_delay_sync_time",
                             "bet_coin_delay_sync_time1",
                             "car_min_bet_coin",
                             "car_jackpot_show_max",
                             "shark_jackpot_show_max",
                             "shark_min_bet_coin",
                             "shark_min_bet_coin_vip",
                             "slot_min_bet_coin",
                             "slot_min_bet_coin_vip",
                             "bebanker_minimum_coin",
                             "hbullfight_bebanker_mincoin",
                             "hbullfight_min_bet_coin",
                             "hbullfight_chips_len",
                             "hbullfight_total_chips_len",
                             "hbullfight_bet_max_time",
                             "hbullfight_bet_dt",
                             "hbullfight_gotobackground_maxtime",
                             "zjh_private_lv",
                             "ritchtext_mail_space",
                             "buyu_user_def_idx",
                             "buyu_set_gobuttonvisible"};
    // regex_match has to cover the whole value, so an empty value or a stray space fails as well.
    std::regex number("-?[0-9]+(\\.[0-9]+)?");
    for (const char* key : numbers) {
        // Stops at a missing key, because values[key] below would quietly insert an empty one.
        ASSERT_TRUE(values.count(key)) << key;
        EXPECT_TRUE(std::regex_match(values[key], number)) << key << "=" << values[key];
    }
    std::regex time("[0-9]{4}-[0-9]{1,2}-[0-9]{1,2} [0-9]{1,2}:[0-9]{1,2}:[0-9]{1,2}");
    for (const char* key : {"notice_show_start_time", "notice_show_end_time"}) {
        ASSERT_TRUE(values.count(key)) << key;
        EXPECT_TRUE(std::regex_match(values[key], time)) << key;
    }
    // One or more numbers separated by "|", as in "1|22". A missing key reads as empty text and
    // fails too.
    EXPECT_TRUE(std::regex_match(values["cnt_retry_codes"], std::regex("[0-9]+(\\|[0-9]+)*")));
    EXPECT_GT(std::atoi(values["max_toast_num"].c_str()), 0);
}

class FunctionCfgTest : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        // Pay type 3 and channel 1001 match the file name functionCfg_3.ini and the sections [3]
        // and [1001] used below.
        setPayType(3);
        setDeviceText("getChannelId", "1001");
    }
    CFunctionCfgManager* fc() { return CFunctionCfgManager::getInstance(); }
};

TEST_F(FunctionCfgTest, ChannelSectionWinsOverThePayTypeSection) {
    // The channel's own section decides if it holds the key; otherwise the pay type's section
    // does. The value 2 also counts as on, and when neither section applies, as with [9], the
    // function is on.
    struct {
        const char* ini;
        bool enabled;
    } cases[] = {
        {"[1001]\nmall_enable=0\n[3]\nmall_enable=1\n", false},
        {"[1001]\nother=1\n[3]\nmall_enable=0\n", false},
        {"[1001]\nmall_enable=2\n[3]\nmall_enable=0\n", true},
        {"[3]\nmall_enable=1\n", true},
        {"[3]\nmall_enable=0\n", false},
        {"[9]\nmall_enable=0\n", true},
    };
    for (const auto& c : cases) {
        write("res/config/functionCfg_3.ini", c.ini);
        // Nothing is reloaded between the cases, so the call has to pick up the file just written.
        EXPECT_EQ(fc()->enableMallFunction(), c.enabled) << c.ini;
    }
}

TEST_F(FunctionCfgTest, FullPackageAddressTakesTheChannelIdOnly) {
    // No ini file has been written yet: the mall defaults to on and the address to empty.
    EXPECT_TRUE(fc()->enableMallFunction());
    EXPECT_EQ(fc()->getFullApkUpdateUrl(), "");
    // A single "%s" takes the channel id, "%%" becomes "%", and an address without a placeholder
    // is returned unchanged. Another conversion such as "%d", or a second "%s", gives an empty
    // address, since no matching argument exists for it.
    struct {
        const char* value;
        const char* expected;
    } cases[] = {
        {"https://dl.example.com/full_%s.apk", "https://dl.example.com/full_1001.apk"},
        {"https://dl.example.com/full.apk", "https://dl.example.com/full.apk"},
        {"https://dl.example.com/%d.apk", ""},
        {"https://dl.example.com/%s/%s.apk", ""},
        {"https://dl.example.com/100%%/%s", "https://dl.example.com/100%/1001"},
    };
    for (const auto& c : cases) {
        write("res/config/functionCfg_3.ini", std::string("[3]\nmall_apk_url=") + c.value + "\n");
        EXPECT_EQ(fc()->getFullApkUpdateUrl(), c.expected) << c.value;
    }
}

}  // namespace
