// Fill and collect passes of the inputs and outputs pages.

#include "datalocker.h"
#include "item.h"
#include "localconnector.h"
#include "pagefill.h"
#include "pagemappingshelpers.h"

#include <QDebug>
#include <QTime>

using Framework::Item;

namespace moduleKQ_31 {

using pagemappings::child;
using pagemappings::flagOf;
using pagemappings::intOf;
using pagemappings::linkFill;
using pagemappings::textOf;

namespace {
// An invalid time counts as 0 seconds, the same as midnight. 01:02:03 gives 3600 + 120 + 3 = 3723.
int secondsOf(const QTime& time)
{
    return time.isValid() ? time.hour() * 3600 + time.minute() * 60 + time.second() : 0;
}

// Cell (column, row) of a table page, with the debug lines of a missing one.
Item* tableCell(Item* top, int column, int row)
{
    // The table is stored by columns: the page's children are the columns, and a row is an index
    // inside one of them. A null result makes the callers skip that cell and go on with the
    // others.
    Item* col = child(top, column);
    if (!col) {
        qDebug() << "Column" << column << "does not exist!";
        return nullptr;
    }
    Item* cell = child(col, row);
    if (!cell)
        qDebug() << "Row" << row << "column" << column << "does not exist!";
    return cell;
}

// Counter mode is tested first, so thermometerMode has a say in the name only while counterMode is
// off. Both table pages use this text for their second row.
QString in2FunctionName(const KQ31_Config& c)
{
    return c.counterMode ? LocalConnector::counterFunctionName(true)
                         : LocalConnector::thermometerFunctionName(c.thermometerMode);
}
} // namespace

// Row 0 takes the in1 fields and row 1 the in2 fields. A missing cell is skipped without stopping
// the pass, and a null page changes nothing.
void PageFill::fillInputsPage(Item* inputsTop)
{
    if (!inputsTop)
        return;
    for (int row = 0; row < 2; ++row) {
        const bool first = row == 0;
        for (int column : {2, 1, 3, 5, 6, 7}) {
            // Columns 6 and 7 are filled for the first input only. Skipping them before tableCell
            // avoids its debug line about a cell that the page isn't expected to have.
            if ((column == 6 || column == 7) && !first)
                continue;
            Item* cell = tableCell(inputsTop, column, row);
            if (!cell)
                continue;
            switch (column) {
            case 1:
                put(cell, first ? LocalConnector::tr("Žádná") : in2FunctionName(c));
                break;
            case 2:
                put(cell, first ? c.in1OnReport : c.in2OnReport);
                break;
            case 3:
                put(cell, first ? c.in1OffReport : c.in2OffReport);
                break;
            case 5:
                put(cell, first ? c.in1Delay : c.in2Delay);
                break;
            case 6:
                put(cell, c.in1Inverted);
                break;
            case 7:
                put(cell, c.in1SwitchesRel1);
                break;
            }
        }
    }
}

void LocalConnector::fillInputsPage(Item* inputsTop)
{
    linkFill(this, dataLock, configData, statusData, sysInfo).fillInputsPage(inputsTop);
}

// Same scheme as the inputs page, with row 0 for the rel1 fields and row 1 for rel2. Columns 4 and
// 5 both come from the single on-time of the row.
void PageFill::fillOutputsPage(Item* outputsTop)
{
    if (!outputsTop)
        return;
    for (int row = 0; row < 2; ++row) {
        const bool first = row == 0;
        const int seconds = secondsOf(first ? c.rel1OnTime : c.rel2OnTime);
        for (int column : {6, 1, 7, 2, 3, 4, 5}) {
            Item* cell = tableCell(outputsTop, column, row);
            if (!cell)
                continue;
            switch (column) {
            case 1:
                // This text is derived from the modes and not stored, so collectOutputs has no
                // case for column 1.
                put(cell,
                    first ? LocalConnector::thermostatFunctionName(c.thermostatMode) : in2FunctionName(c));
                break;
            case 2:
                put(cell, first ? c.rel1OnCommand : c.rel2OnCommand);
                break;
            case 3:
                put(cell, first ? c.rel1OffCommand : c.rel2OffCommand);
                break;
            case 4:
                // The switch has no field of its own: it shows 1 as soon as the on-time is at
                // least one second, and 0 for a zero or invalid time.
                put(cell, seconds >= 1 ? 1 : 0);
                break;
            case 5:
                // The cell holds milliseconds while the record holds a QTime, so 00:01:30 is put
                // as 90000. collectOutputs divides by the same 1000, and the two must change
                // together.
                put(cell, seconds * 1000);
                break;
            case 6:
                put(cell, first ? c.rel1OnReport : c.rel2OnReport);
                break;
            case 7:
                put(cell, first ? c.rel1OffReport : c.rel2OffReport);
                break;
            }
        }
    }
}

void LocalConnector::fillOutputsPage(Item* outputsTop)
{
    linkFill(this, dataLock, configData, statusData, sysInfo).fillOutputsPage(outputsTop);
}

// The cells are read into a local copy of the configuration, and the result is stored under the
// lock at the end. A cell that the page lacks keeps the value from that copy.
void LocalConnector::collectInputs(Item* inputsTop)
{
    if (!inputsTop)
        return;
    KQ31_Config c = config();
    // Every cell, edited or not, so that the image written equals what the page shows.
    for (int row = 0; row < 2; ++row) {
        const bool first = row == 0;
        for (Item* column : inputsTop->children()) {
            Item* cell = child(column, row);
            if (!cell)
                continue;
            // The column's own index picks the field, and the numbers must match those in
            // fillInputsPage. Column 1 falls to the default because its function name is derived
            // from the modes.
            switch (column->index()) {
            case 2:
                (first ? c.in1OnReport : c.in2OnReport) = textOf(cell);
                break;
            case 3:
                (first ? c.in1OffReport : c.in2OffReport) = textOf(cell);
                break;
            case 5:
                (first ? c.in1Delay : c.in2Delay) = intOf(cell);
                break;
            // The second row has no field for columns 6 and 7, so a cell found there is ignored.
            case 6:
                if (first)
                    c.in1Inverted = flagOf(cell);
                break;
            case 7:
                if (first)
                    c.in1SwitchesRel1 = flagOf(cell);
                break;
            default:
                break;
            }
        }
    }
    // Just the fields this page edits are stored. Assigning the whole copy would also put back old
    // values of other fields that changed since it was taken.
    DataLocker lock(dataLock);
    configData.in1OnReport = c.in1OnReport;
    configData.in2OnReport = c.in2OnReport;
    configData.in1OffReport = c.in1OffReport;
    configData.in2OffReport = c.in2OffReport;
    configData.in1Delay = c.in1Delay;
    configData.in2Delay = c.in2Delay;
    configData.in1Inverted = c.in1Inverted;
    configData.in1SwitchesRel1 = c.in1SwitchesRel1;
}

// Works like collectInputs: read into a copy first, then store the page's own fields under the
// lock. Column 4 isn't read, as the fill derives it from the on-time in column 5.
void LocalConnector::collectOutputs(Item* outputsTop)
{
    if (!outputsTop)
        return;
    KQ31_Config c = config();
    for (int row = 0; row < 2; ++row) {
        const bool first = row == 0;
        for (Item* column : outputsTop->children()) {
            Item* cell = child(column, row);
            if (!cell)
                continue;
            switch (column->index()) {
            case 2:
                (first ? c.rel1OnCommand : c.rel2OnCommand) = textOf(cell);
                break;
            case 3:
                (first ? c.rel1OffCommand : c.rel2OffCommand) = textOf(cell);
                break;
            case 5: {
                // Milliseconds become whole seconds and the remainder is dropped. 3723000 gives t
                // = 3723, h = 1, m = 123 / 60 = 2 and 3 seconds left, so 01:02:03. From 24 hours
                // up QTime is invalid, which secondsOf then reads as 0.
                const int t = intOf(cell) / 1000;
                const int h = t / 3600;
                const int m = (t % 3600) / 60;
                (first ? c.rel1OnTime : c.rel2OnTime) = QTime(h, m, t - h * 3600 - m * 60);
                break;
            }
            case 6:
                (first ? c.rel1OnReport : c.rel2OnReport) = textOf(cell);
                break;
            case 7:
                (first ? c.rel1OffReport : c.rel2OffReport) = textOf(cell);
                break;
            default:
                break;
            }
        }
    }
    // As for the inputs, field by field, so that configuration edited on other pages isn't
    // overwritten from the copy.
    DataLocker lock(dataLock);
    configData.rel1OnCommand = c.rel1OnCommand;
    configData.rel2OnCommand = c.rel2OnCommand;
    configData.rel1OffCommand = c.rel1OffCommand;
    configData.rel2OffCommand = c.rel2OffCommand;
    configData.rel1OnTime = c.rel1OnTime;
    configData.rel2OnTime = c.rel2OnTime;
    configData.rel1OnReport = c.rel1OnReport;
    configData.rel2OnReport = c.rel2OnReport;
    configData.rel1OffReport = c.rel1OffReport;
    configData.rel2OffReport = c.rel2OffReport;
}

} // namespace moduleKQ_31
