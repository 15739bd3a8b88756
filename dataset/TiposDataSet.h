#pragma once
// The small vocabulary shared by the datasets, their fields and the provider.

enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert, dsCalcFields };

enum TFieldKind { fkData, fkCalculated, fkLookup };

// Per-field flags that tell the provider how a column takes part in the statements it generates.
enum TProviderFlag : unsigned { pfInUpdate = 1u, pfInWhere = 2u, pfInKey = 4u, pfHidden = 8u };
using TProviderFlags = unsigned;

// The kind of an applied change, numbered as the change-log hook receives it.
enum TUpdateKind { ukModify = 0, ukInsert = 1, ukDelete = 2 };

// How the provider locates the row of a modification or deletion.
enum TUpdateMode { upWhereAll, upWhereChanged, upWhereKeyOnly };

// What happens to a change the database refused, decided in OnReconcileError.
enum TReconcileAction {
    raSkip,    // the change stays in the change log
    raAbort,   // the same, and the remaining refused changes are not reported
    raMerge,   // the record keeps the values typed and leaves the change log
    raCorrect, // the values corrected in the handler replace the change, which stays in the log
    raCancel,  // the change is dropped and the record returns to its former values
    raRefresh, // the change is dropped and the record takes the values now in the database
};

enum TUpdateStatus { usUnmodified, usModified, usInserted, usDeleted };

enum TLocateOption : unsigned { loCaseInsensitive = 1u, loPartialKey = 2u };
using TLocateOptions = unsigned;
