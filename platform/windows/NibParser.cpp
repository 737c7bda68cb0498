/*
 * Parses a GtkBuilder description through GMarkup callbacks that share one ParseState. Each
 * opening object pushes a frame, while property and item text collects into the innermost frame.
 * Closing an object turns its frame into a ControlSpec for the innermost open window, or, for a
 * window class, moves that window into the result. Windows therefore appear in the order they
 * close. ParseNib fails on malformed markup or when no window was found.
 */
#include "NibParser.h"

#include <glib.h>

#include <charconv>
#include <map>

namespace zt::windows {

// Returns the first window with that id. The pointer stays valid only while the windows vector is
// unchanged.
const WindowSpec* NibDescription::Find(std::string_view objectId) const {
    for (const WindowSpec& window : windows)
        if (window.objectId == objectId) return &window;
    return nullptr;
}

std::optional<ControlID> ParseControlName(std::string_view name) {
    // Needs at least one character after the colon, so "cbox:" is rejected.
    if (name.size() < 6 || name[4] != ':') return std::nullopt;
    SInt32 number = 0;
    const char* first = name.data() + 5;
    const char* last = name.data() + name.size();
    // The whole rest must be the number. A '+' sign, trailing characters or an overflow all give
    // nullopt, while a leading '-' is accepted.
    auto [end, problem] = std::from_chars(first, last, number);
    if (problem != std::errc() || end != last) return std::nullopt;
    OSType signature = 0;
    for (int i = 0; i < 4; ++i)
        signature = (signature << 8) | UInt8(name[size_t(i)]);
    return ControlID{signature, number};
}

namespace {

bool IsWindowClass(std::string_view widgetClass) {
    return widgetClass == "GtkWindow" || widgetClass == "GtkDialog";
}

std::optional<ControlKind> KindOfClass(std::string_view widgetClass) {
    // Any class not listed here is no control, and its object is dropped.
    if (widgetClass == "GtkCheckButton" || widgetClass == "GtkToggleButton")
        return ControlKind::CheckBox;
    if (widgetClass == "GtkComboBoxText") return ControlKind::PopUp;
    if (widgetClass == "GtkButton") return ControlKind::PushButton;
    if (widgetClass == "GtkLabel") return ControlKind::StaticText;
    return std::nullopt;
}

bool IsTrue(std::string_view text) {
    // Only these spellings count as true. An absent property reads as empty, which is false.
    return text == "True" || text == "true" || text == "TRUE" || text == "yes" || text == "1";
}

// One open object: its class, its id, its properties by name (a repeated name keeps the last
// value) and its items in order.
struct ObjectFrame {
    std::string widgetClass;
    std::string id;
    std::map<std::string, std::string> properties;
    std::vector<std::string> items;
};

// What the parser has seen so far.
struct ParseState {
    // Mirrors the nesting of object elements, with openWindows holding the windows still being
    // filled.
    std::vector<ObjectFrame> objects;
    std::vector<WindowSpec> openWindows;
    NibDescription result;
    std::string propertyName; // inside <property name=...> when not empty
    bool inProperty = false;
    bool inItem = false;
    // Character data of the current property or item, cleared when each one starts.
    std::string text;
};

// GMarkup ends both arrays with null. Returns the first match, or null when the attribute is
// absent.
const char* AttributeOf(const char** names, const char** values, const char* wanted) {
    for (int i = 0; names[i] != nullptr; ++i)
        if (std::string_view(names[i]) == wanted) return values[i];
    return nullptr;
}

void StartElement(GMarkupParseContext*, const gchar* element, const gchar** names,
                  const gchar** values, gpointer userData, GError**) {
    auto& state = *static_cast<ParseState*>(userData);
    std::string_view name = element;
    if (name == "object") {
        const char* widgetClass = AttributeOf(names, values, "class");
        const char* id = AttributeOf(names, values, "id");
        // A frame is pushed for every object, so each end pops its own start. A missing class or
        // id becomes empty.
        state.objects.push_back({widgetClass ? widgetClass : "", id ? id : "", {}, {}});
        if (IsWindowClass(state.objects.back().widgetClass))
            state.openWindows.push_back({state.objects.back().id, {}, {}});
    } else if (name == "property" && !state.objects.empty()) {
        const char* propertyName = AttributeOf(names, values, "name");
        // A property without a name is not collected, and its end is ignored.
        state.inProperty = propertyName != nullptr;
        state.propertyName = propertyName ? propertyName : "";
        state.text.clear();
    } else if (name == "item" && !state.objects.empty()) {
        state.inItem = true;
        state.text.clear();
    }
}

void FinishObject(ParseState& state) {
    ObjectFrame object = std::move(state.objects.back());
    state.objects.pop_back();
    auto property = [&](const char* key) {
        auto found = object.properties.find(key);
        return found == object.properties.end() ? std::string() : found->second;
    };
    if (IsWindowClass(object.widgetClass)) {
        // Nested windows open and close in order, so the innermost open window is this one.
        WindowSpec window = std::move(state.openWindows.back());
        state.openWindows.pop_back();
        window.title = property("title");
        state.result.windows.push_back(std::move(window));
        return;
    }
    std::optional<ControlKind> kind = KindOfClass(object.widgetClass);
    std::optional<ControlID> id = ParseControlName(property("name"));
    // The object is dropped when its class is unknown, its name is not a control id, or it lies
    // outside any window.
    if (!kind || !id || state.openWindows.empty()) return;
    ControlSpec control{object.id, *kind, *id, property("label"), std::move(object.items), 0};
    if (*kind == ControlKind::CheckBox) {
        control.initialValue = IsTrue(property("active")) ? 1 : 0;
    } else if (*kind == ControlKind::PopUp) {
        int active = -1;
        std::string text = property("active");
        // A missing or unparsable value leaves -1. For example, "1" with 3 items gives
        // initialValue 2, while "5" leaves 0.
        std::from_chars(text.data(), text.data() + text.size(), active);
        if (active >= 0 && size_t(active) < control.items.size()) control.initialValue = active + 1;
    }
    state.openWindows.back().controls.push_back(std::move(control));
}

void EndElement(GMarkupParseContext*, const gchar* element, gpointer userData, GError**) {
    auto& state = *static_cast<ParseState*>(userData);
    std::string_view name = element;
    if (name == "object" && !state.objects.empty()) {
        FinishObject(state);
    } else if (name == "property" && state.inProperty) {
        // The value goes to the innermost object, and a repeated name replaces the earlier value.
        state.objects.back().properties[state.propertyName] = state.text;
        state.inProperty = false;
    } else if (name == "item" && state.inItem) {
        state.objects.back().items.push_back(state.text);
        state.inItem = false;
    }
}

void Text(GMarkupParseContext*, const gchar* text, gsize length, gpointer userData, GError**) {
    auto& state = *static_cast<ParseState*>(userData);
    // Text may arrive in several chunks, so it is appended. Text outside a property or item is
    // dropped.
    if (state.inProperty || state.inItem) state.text.append(text, length);
}

} // namespace

std::optional<NibDescription> ParseNib(std::string_view text, std::string* error) {
    static const GMarkupParser parser = {StartElement, EndElement, Text, nullptr, nullptr};
    ParseState state;
    GMarkupParseContext* context =
        g_markup_parse_context_new(&parser, GMarkupParseFlags(0), &state, nullptr);
    GError* problem = nullptr;
    // end_parse is needed to report a document cut off inside an element.
    bool ok = g_markup_parse_context_parse(context, text.data(), gssize(text.size()), &problem) &&
              g_markup_parse_context_end_parse(context, &problem);
    g_markup_parse_context_free(context);
    if (!ok) {
        // The message is copied before the GError is freed.
        if (error) *error = problem ? problem->message : "not well-formed";
        if (problem) g_error_free(problem);
        return std::nullopt;
    }
    // A well-formed file without any window class still fails.
    if (state.result.windows.empty()) {
        if (error) *error = "it describes no window";
        return std::nullopt;
    }
    return std::move(state.result);
}

} // namespace zt::windows
