#pragma once

namespace moduleKQ_31 {

// Registers the pages' pictures (":/Teplomer.png", ":/Termostat.png", ":/Spotreba.png"),
// which live in this static library; repeated calls are harmless.
void initPagePictures();

} // namespace moduleKQ_31
