// ExportReader: document and folder entries, with the datasets (files) of a
// document.
#include "ExportReader.hpp"

#include "DateTimeText.hpp"
#include "RunState.hpp"
#include "RunLog.hpp"
#include "MessageCatalogue.hpp"
#include "Trap.hpp"

namespace sheetforge {
namespace {

constexpr std::string_view kSource = "clsXMLPars";

void AppendDatasetError(std::string_view firstMsg, long position, std::string_view docCap, std::string_view secondMsg) {
    std::string line = NowText();
    line.append(" ").append(ThisRun().messages.errorXmlStructure).append(firstMsg).append(std::to_string(position));
    line.append(ThisRun().messages.ofDocument).append(docCap).append(secondMsg);
    AppendLog(line, ThisRun().context.logFile);
}

// Documents and folders take every additional row from their own element,
// whatever its owner column says.
void FillAddAttrFromOwnElement(const XmlNode& obj, StringArray& additionalAttributes) {
    const long last = ThisRun().captions.additionalFields.UBound();
    std::vector<std::string>& values = additionalAttributes.emplace(static_cast<std::size_t>(last + 1));
    for (long i = 0; i <= last; ++i)
        values[static_cast<std::size_t>(i)] =
            ExportReader::AttributeText(obj, ThisRun().captions.additionalFields.At(i, 0));
}

}  // namespace

// ---- Documents ----

void ExportReader::ReadDocumentEntry(const XmlNode& documentElement, long index, long level) {
    Trap(kSource, "FillDocOfObjDoc", [&] {
        DocumentRecord& rec = At(ThisRun().records.documents, index);
        rec.level = level;
        rec.mainField6 = AttributeText(documentElement, ThisRun().fields.documentMainField6);
        rec.mainField5 = AttributeText(documentElement, ThisRun().fields.documentMainField5);
        ReadDocumentCaption(documentElement, rec.caption);
        if (!ThisRun().captions.additionalFields.IsEmpty()) ReadDocumentAdditionalAttributes(documentElement, index);
        rec.itemUpperBound = ReadDocumentItems(documentElement, index);
        rec.folderUpperBound = ReadDocumentFolders(documentElement, index);
        rec.documentUpperBound = ReadDocumentDocuments(documentElement, index);
    });
}

void ExportReader::ReadDocumentCaption(const XmlNode& documentElement, DocumentCaption& cap) {
    Trap(kSource, "FillDocStruct", [&] {
        cap.captionA = AttributeText(documentElement, ThisRun().fields.documentCaptionField1);
        cap.captionB = AttributeText(documentElement, ThisRun().fields.documentCaptionField3);
        cap.captionC = AttributeText(documentElement, ThisRun().fields.documentCaptionField2);
        ReadAttributes(documentElement, cap.attributes, ThisRun().labels.documentAttributes);

        const std::vector<XmlNode> relations = ChildElements(documentElement, ThisRun().names.documentDataset);
        cap.fileUpperBound = static_cast<long>(relations.size()) - 1;
        if (cap.fileUpperBound < 0) return;
        cap.files.resize(relations.size());
        // A malformed relation is reported and keeps an empty, counted file.
        for (long i = 0; i <= cap.fileUpperBound; ++i) {
            const XmlNode& relation = relations[static_cast<std::size_t>(i)];
            if (!relation.HasChildNodes()) {
                AppendDatasetError(ThisRun().messages.datasetOfDocument, i, cap.captionA,
                                   ThisRun().messages.hasNoChildren);
                continue;
            }
            const XmlNode datasetNode = relation.FirstChild();
            if (datasetNode.NodeName() != ThisRun().names.dataset) {
                AppendDatasetError(ThisRun().messages.childOfNode, i, cap.captionA, ThisRun().messages.notDataset);
                continue;
            }
            FileRecord& file = cap.files[static_cast<std::size_t>(i)];
            file.fileName = AttributeText(datasetNode, ThisRun().names.fileNameField);
            ReadAttributes(datasetNode, file.attributes, ThisRun().labels.fileAttributes);
        }
    });
}

void ExportReader::ReadDocumentAdditionalAttributes(const XmlNode& documentElement, long index) {
    Trap(kSource, "FillAddAttrOfObjDoc", [&] {
        FillAddAttrFromOwnElement(documentElement, At(ThisRun().records.documents, index).additionalAttributes);
    });
}

// ---- Folders ----

void ExportReader::ReadFolderEntry(const XmlNode& folder, long index, long level) {
    Trap(kSource, "FillFoldOfObjFolder", [&] {
        FolderRecord& rec = At(ThisRun().records.folders, index);
        rec.level = level;
        rec.mainField5 = AttributeText(folder, ThisRun().fields.folderMainField5);
        ReadFolderCaption(folder, rec.caption);
        if (!ThisRun().captions.additionalFields.IsEmpty()) ReadFolderAdditionalAttributes(folder, index);
        rec.itemUpperBound = ReadFolderItems(folder, index);
        rec.documentUpperBound = ReadFolderDocuments(folder, index);
        rec.folderUpperBound = ReadFolderFolders(folder, index);
    });
}

void ExportReader::ReadFolderCaption(const XmlNode& folder, ObjectCaption& cap) {
    Trap(kSource, "FillFoldStruct", [&] {
        cap.captionA = AttributeText(folder, ThisRun().fields.folderCaptionField1);
        cap.captionB = AttributeText(folder, ThisRun().fields.folderCaptionField3);
        cap.captionC = AttributeText(folder, ThisRun().fields.folderCaptionField2);
        ReadAttributes(folder, cap.attributes, ThisRun().labels.folderAttributes);
    });
}

void ExportReader::ReadFolderAdditionalAttributes(const XmlNode& folder, long index) {
    Trap(kSource, "FillAddAttrOfObjFold",
         [&] { FillAddAttrFromOwnElement(folder, At(ThisRun().records.folders, index).additionalAttributes); });
}

}  // namespace sheetforge
