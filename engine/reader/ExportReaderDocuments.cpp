// ExportReader: document and folder entries, with the datasets (files) of a
// document.
#include "ExportReader.hpp"

#include "DateTimeText.hpp"
#include "RunLog.hpp"
#include "Trap.hpp"

namespace sheetforge {
namespace {

constexpr std::string_view kSource = "clsXMLPars";

// The line is put together from the setup's message texts in a fixed order: time, structure error,
// first message, position, document, second message. The position is the relation's zero-based
// index, so a fault in the second dataset relation of a document is logged with 1.
void AppendDatasetError(const Messages& messages, std::string_view firstMsg, long position, std::string_view docCap,
                        std::string_view secondMsg) {
    std::string line = NowText();
    line.append(" ").append(messages.errorXmlStructure).append(firstMsg).append(std::to_string(position));
    line.append(messages.ofDocument).append(docCap).append(secondMsg);
    AppendRunLog(line);
}

// Documents and folders take every additional row from their own element,
// whatever its owner column says.
void FillAddAttrFromOwnElement(const XmlNode& obj, const StringTable& additionalFields,
                               std::vector<std::string_view>& values) {
    // UBound is the last row's index, not the row count: with rows 0 to 2 it is 2 and three values
    // are made. Value i belongs to row i, so a field the element lacks keeps its place as ""
    // instead of moving the later ones up.
    const long last = additionalFields.UBound();
    values.assign(static_cast<std::size_t>(last + 1), std::string_view());
    for (long i = 0; i <= last; ++i)
        values[static_cast<std::size_t>(i)] = ExportReader::AttributeText(obj, additionalFields.At(i, 0));
}

}  // namespace

// ---- Documents ----

void ExportReader::ReadDocumentEntry(const XmlNode& documentElement, long index, long level) {
    // The procedures called in here trap their own errors, so a failed caption or link list does
    // not keep the rest from being read. The two direct AttributeText calls have no trap of their
    // own: an error there ends the whole entry after its level was set.
    Trap(kSource, "FillDocOfObjDoc", [&] {
        DocumentRecord& rec = At(m_records.documents, index);
        rec.level = level;
        rec.mainField6 = AttributeText(documentElement, m_setup.fields.documentMainField6);
        rec.mainField5 = AttributeText(documentElement, m_setup.fields.documentMainField5);
        ReadDocumentCaption(documentElement, rec.caption);
        // The table must be known not to be empty before this call, because the filling sizes its
        // values by UBound without asking again.
        if (!m_setup.captions.additionalFields.IsEmpty()) ReadDocumentAdditionalAttributes(documentElement, index);
        ReadDocumentItems(documentElement, index);
        ReadDocumentFolders(documentElement, index);
        ReadDocumentDocuments(documentElement, index);
    });
}

void ExportReader::ReadDocumentCaption(const XmlNode& documentElement, DocumentCaption& cap) {
    Trap(kSource, "FillDocStruct", [&] {
        // The field numbers do not follow the members: field 3 holds the name and field 2 the
        // revision, as for items and folders. The identifier must be read before the files, since
        // their error lines name the document by it.
        cap.identifier = AttributeText(documentElement, m_setup.fields.documentCaptionField1);
        cap.name = AttributeText(documentElement, m_setup.fields.documentCaptionField3);
        cap.revision = AttributeText(documentElement, m_setup.fields.documentCaptionField2);
        ReadAttributes(documentElement, cap.attributes, m_setup.labels.documentAttributes);

        // This procedure also runs from within ReadLinks, which is then still going through a lent
        // list; borrowing another one here keeps that loop's nodes intact.
        LentNodes lent(*this);
        const std::vector<XmlNode>& relations = lent.nodes;
        ChildElements(documentElement, m_setup.names.documentDataset, lent.nodes);
        // One file per relation is laid out before any is read, which keeps file i at relation i
        // and drops whatever files the caption held before.
        cap.files.assign(relations.size(), FileRecord{});
        // A malformed relation is reported and keeps an empty, counted file.
        for (std::size_t i = 0; i < relations.size(); ++i) {
            const XmlNode& relation = relations[i];
            const auto position = static_cast<long>(i);
            if (!relation.HasChildNodes()) {
                AppendDatasetError(m_setup.messages, m_setup.messages.datasetOfDocument, position, cap.identifier,
                                   m_setup.messages.hasNoChildren);
                continue;
            }
            // Just the first child node is looked at, of whatever type; a dataset that stands
            // behind another node is reported as not being one.
            const XmlNode datasetNode = relation.FirstChild();
            if (datasetNode.NodeName() != m_setup.names.dataset) {
                AppendDatasetError(m_setup.messages, m_setup.messages.childOfNode, position, cap.identifier,
                                   m_setup.messages.notDataset);
                continue;
            }
            // The file's name and attributes both come from the dataset element, not from the
            // relation around it.
            FileRecord& file = cap.files[i];
            file.fileName = AttributeText(datasetNode, m_setup.names.fileNameField);
            ReadAttributes(datasetNode, file.attributes, m_setup.labels.fileAttributes);
        }
    });
}

void ExportReader::ReadDocumentAdditionalAttributes(const XmlNode& documentElement, long index) {
    Trap(kSource, "FillAddAttrOfObjDoc", [&] {
        FillAddAttrFromOwnElement(documentElement, m_setup.captions.additionalFields,
                                  At(m_records.documents, index).additionalAttributes);
    });
}

// ---- Folders ----

void ExportReader::ReadFolderEntry(const XmlNode& folder, long index, long level) {
    // This runs as for documents: the caption and the three link lists trap for themselves, and
    // rec stays valid because none of them adds rows to the folder table.
    Trap(kSource, "FillFoldOfObjFolder", [&] {
        FolderRecord& rec = At(m_records.folders, index);
        rec.level = level;
        rec.mainField5 = AttributeText(folder, m_setup.fields.folderMainField5);
        ReadFolderCaption(folder, rec.caption);
        if (!m_setup.captions.additionalFields.IsEmpty()) ReadFolderAdditionalAttributes(folder, index);
        ReadFolderItems(folder, index);
        ReadFolderDocuments(folder, index);
        ReadFolderFolders(folder, index);
    });
}

void ExportReader::ReadFolderCaption(const XmlNode& folder, ObjectCaption& cap) {
    Trap(kSource, "FillFoldStruct", [&] {
        // Unlike a document's, this caption lists no files, so nothing but the folder's own
        // attributes is read. ReadLinks uses it for linked folders too.
        cap.identifier = AttributeText(folder, m_setup.fields.folderCaptionField1);
        cap.name = AttributeText(folder, m_setup.fields.folderCaptionField3);
        cap.revision = AttributeText(folder, m_setup.fields.folderCaptionField2);
        ReadAttributes(folder, cap.attributes, m_setup.labels.folderAttributes);
    });
}

void ExportReader::ReadFolderAdditionalAttributes(const XmlNode& folder, long index) {
    Trap(kSource, "FillAddAttrOfObjFold", [&] {
        FillAddAttrFromOwnElement(folder, m_setup.captions.additionalFields,
                                  At(m_records.folders, index).additionalAttributes);
    });
}

}  // namespace sheetforge
