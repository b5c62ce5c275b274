/*
 * Turns the setup string into caption rows, object kind and space type, and keeps a sentence
 * saying why when it cannot. Read runs Decide inside a trap, so a refusal and a runtime error both
 * come back as false. Decide takes its steps in a fixed order: parse the string, fill the
 * captions, check for empty fields, then match the kind and the space type. The first failure ends
 * it through Reject.
 */
#include "SetupStringReader.hpp"

#include "DateTimeText.hpp"
#include "DetailSentences.hpp"
#include "OrderedEntries.hpp"
#include "RuntimeError.hpp"
#include "Trap.hpp"
#include "XmlDocument.hpp"
#include "sheetforge.hpp"

#include <tuple>
#include <utility>

namespace sheetforge {
namespace {

// The element of the setup string, or nothing (the string parsed before).
bool SetupHasElement(std::string_view setupString, std::string_view name) {
    XmlDocument doc;
    if (!doc.LoadXml(setupString)) return false;
    const XmlNode root = doc.DocumentElement();
    return root && root.FirstChildElement(name);
}

// The export time that replaces the fourth caption value: mm/dd/yyyy and the
// locale's time.
std::string CaptionDateTime() { return NowFormatted("%m/%d/%Y %X"); }

}  // namespace

bool SetupStringReader::Read(std::string_view setupString, RunSetup& setup) {
    // A reason left from an earlier call would otherwise pass for this one's and hide the runtime
    // error looked for below.
    m_rejection.clear();
    const bool decided = Trap("clsExportExcel", "FillExcellCap", false, [&] { return Decide(setupString, setup); });
    // Every refusal in Decide goes through Reject with a text, so false with no text means a
    // runtime error ended it; its description becomes the reason.
    if (!decided && m_rejection.empty())
        m_rejection = "The setup string could not be read: " + automation::Err().Description + ".";
    return decided;
}

bool SetupStringReader::Decide(std::string_view setupString, RunSetup& setup) {
    clsXMLIniData setupReader;
    std::string errorText;
    if (!setupReader.LoadXString(setupString, errorText)) {
        // The string is parsed a second time just to obtain the reason, line and column for the
        // message.
        XmlDocument doc;
        doc.LoadXml(setupString);
        const XmlParseError& error = doc.ParseError();
        return Reject("The setup string is not well-formed XML: " + error.reason + " at line " +
                      std::to_string(error.line) + ", column " + std::to_string(error.linepos) +
                      "; expected <EXCEL> with one element per field.");
    }

    // The count is the last index, not the number of entries: -1 means none, 0 means one caption
    // and 3 means four.
    long count = -1;
    OrderTable orderList;
    const XmlNodeList entries = m_configuration.GetOrderedAttrList("EXL_CAPTION_LBL", count, orderList);
    if (count < 0)
        return Reject(
            "The configuration section EXL_CAPTION_LBL has no caption entry (none with an ORDER above "
            "0); expected at least one.");

    StringTable& captionRows = setup.captions.captionRows;
    captionRows = StringTable(count, 2);
    for (long i = 0; i <= count; ++i) {
        const XmlNode entry = OrderedEntry(entries, orderList, i);
        captionRows.At(i, 0) = entry.Text();
        // The entry's element name is the key into the setup string: an entry PART with the text
        // Part No gives a row of Part No and whatever the string holds at PART.
        captionRows.At(i, 1) = setupReader.GetLabelUsePath(entry.NodeName());
    }
    // With exactly four captions the fourth shows when the export ran.
    if (count == 3) captionRows.At(3, 1) = CaptionDateTime();

    const CustomNames& names = setup.names;
    const std::string spaceTypeName = setupReader.GetLabelUsePath("SPACE_TYPE");
    setup.objectType = setupReader.GetLabelUsePath("OBJECT_TYPE");
    const std::string& objectType = setup.objectType;
    for (auto [field, value, allowed] :
         {std::tuple<std::string_view, std::string_view, std::string>{"SPACE_TYPE", spaceTypeName,
                                                                      "STRUCTURE or COLLECTION"},
          {"OBJECT_TYPE", objectType, "one of the configured object names " + ObjectNamesText(names)}}) {
        if (!value.empty()) continue;
        // An empty value may come from an absent element or an empty one, so the string is
        // searched again to word the message. SPACE_TYPE is checked first and is the one reported
        // when both are empty.
        if (!SetupHasElement(setupString, field))
            return Reject("The setup string has no " + std::string(field) + "; expected " + allowed + ".");
        return Reject(std::string(field) + " is empty; expected " + allowed + ".");
    }

    // The object type is not empty here, so a name the configuration leaves empty cannot match. If
    // two configured names are equal, the earlier test wins: item before document before folder.
    if (objectType == names.item)
        setup.objectKind = ObjectKind::Item;
    else if (objectType == names.document)
        setup.objectKind = ObjectKind::Document;
    else if (objectType == names.folder)
        setup.objectKind = ObjectKind::Folder;
    else if (names.item.empty() && names.document.empty() && names.folder.empty())
        return Reject("OBJECT_TYPE is " + Quoted(objectType) +
                      "; the configuration names no object types (CUSTOM_OBJECTS/ITEM, DOC and FOLDER are "
                      "missing or empty).");
    else
        return Reject("OBJECT_TYPE is " + Quoted(objectType) +
                      "; expected one of the configured object "
                      "names " +
                      ObjectNamesText(names) + "." + Likely(objectType, {names.item, names.document, names.folder}));

    // The comparison is exact, so Structure in mixed case is refused. The object kind set above
    // stays in the setup even then.
    if (spaceTypeName == "STRUCTURE")
        setup.spaceType = SpaceType::Structure;
    else if (spaceTypeName == "COLLECTION")
        setup.spaceType = SpaceType::Collection;
    else
        return Reject("SPACE_TYPE is " + Quoted(spaceTypeName) + "; expected STRUCTURE or COLLECTION." +
                      Likely(spaceTypeName, {"STRUCTURE", "COLLECTION"}));
    return true;
}

bool SetupStringReader::Reject(std::string detail) {
    m_rejection = std::move(detail);
    return false;
}

}  // namespace sheetforge
