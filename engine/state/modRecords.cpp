/*
 * Holds the item, document and folder tables, separately for each thread.
 */
#include "modRecords.hpp"

namespace sheetforge {

thread_local std::vector<tItemRec> g_arrItems;
thread_local std::vector<tDocRec> g_arrDocs;
thread_local std::vector<tFolderRec> g_arrFolders;

}  // namespace sheetforge
