// The layout reader: builds a widget tree from the project's own JSON layout form (res/README.md),
// whatever the file's extension (".json", ".csb", ".ExportJson"), registers the file's timelines with
// the TimelineManager, and creates widgets of custom classes through a registry of create functions
// and readers that apply each class's own options.
#pragma once

#include <rapidjson/document.h>

#include <functional>
#include <map>
#include <string>

#include "engine/Ref.h"
#include "engine/ui/Widget.h"

namespace eng {
class TimelineAction;
}

namespace eng::ui {

// Applies a class's own options (the widget's "options" object of the layout file) to a widget that
// its create function made. One reader may serve several classes: it is told the class name.
class WidgetReaderProtocol : public Ref {
public:
    virtual void setProperties(const std::string& className, Widget* widget,
                               const rapidjson::Value& options) = 0;

protected:
    WidgetReaderProtocol() = default;
};

class LayoutReader {
public:
    using CreateFunc = std::function<Widget*()>;

    static LayoutReader* getInstance();

    // The root widget of a layout file found through FileUtils, or null when the file is missing, is
    // not the JSON form, or has no root widget. The file's timelines are registered under its name.
    Widget* widgetFromFile(const std::string& path);
    // The names the application's loader uses for the two editor forms; both read the JSON form.
    Widget* widgetFromJsonFile(const std::string& path) { return widgetFromFile(path); }
    Widget* widgetFromBinaryFile(const std::string& path) { return widgetFromFile(path); }
    // Builds from JSON text; fileName names the file for its timelines ("" registers none).
    Widget* widgetFromJsonText(const std::string& jsonText, const std::string& fileName = "");

    // Custom classes: a layout entry whose "class" is className is made by create and given to the
    // reader (retained; may be null) after the common properties are applied and before its children
    // are read. A registered name takes precedence over a built-in class of that name.
    void registerTypeAndCallBack(const std::string& className, CreateFunc create,
                                 WidgetReaderProtocol* reader);
    void unregisterType(const std::string& className);
    bool isTypeRegistered(const std::string& className) const;
    // Tests: forgets every registered class.
    void resetForTest() { _custom.clear(); }

    // The timeline of that name read with this layout instance (the root widget a read returned), or
    // null. Each instance has its own timelines; they stop when the instance leaves the screen or is
    // destroyed.
    static TimelineAction* getTimeline(const Widget* root, const std::string& name);
    static TimelineAction* playTimeline(const Widget* root, const std::string& name,
                                        std::function<void()> onEnd = {});

    // The file being read (for readers that resolve files next to it), "" outside a read.
    const std::string& getCurrentFile() const { return _currentFile; }

private:
    LayoutReader() = default;
    Widget* readWidget(const rapidjson::Value& object, int depth);
    Widget* createBuiltIn(const std::string& className) const;
    void applyClassOptions(const std::string& className, Widget* widget,
                           const rapidjson::Value& options) const;
    void applyCommon(Widget* widget, const rapidjson::Value& object) const;

    struct CustomClass {
        CreateFunc create;
        RefPtr<WidgetReaderProtocol> reader;
    };
    std::map<std::string, CustomClass> _custom;
    std::string _currentFile;
};

}  // namespace eng::ui
