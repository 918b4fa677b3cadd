<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="cs_CZ">
<context>
    <name>AuthorisationDialog</name>
    <message>
        <location filename="../../plugins/kq31/pages/authorisationdialog.ui" line="+14"/>
        <location filename="../../plugins/kq31/pages/authorisationdialog.cpp" line="+18"/>
        <source>Autorizace</source>
        <translation>Authorisation</translation>
    </message>
    <message>
        <location line="+30"/>
        <location filename="../../plugins/kq31/pages/authorisationdialog.cpp" line="+1"/>
        <source>Chybný kód!</source>
        <translation>Wrong code!</translation>
    </message>
    <message>
        <location line="+26"/>
        <location filename="../../plugins/kq31/pages/authorisationdialog.cpp" line="+13"/>
        <source>Poslat heslo</source>
        <translation>Send password</translation>
    </message>
    <message>
        <location filename="../../plugins/kq31/pages/authorisationdialog.cpp" line="-3"/>
        <source>Přístupové heslo</source>
        <translation>Access password</translation>
    </message>
</context>
<context>
    <name>Framework::SpinBoxDelegate</name>
    <message>
        <location filename="../../framework/spinboxdelegate.cpp" line="+33"/>
        <location line="+25"/>
        <source>Ne</source>
        <translation>Off</translation>
    </message>
</context>
<context>
    <name>Framework::Widget</name>
    <message>
        <location filename="../../framework/widget.cpp" line="+97"/>
        <location line="+208"/>
        <location line="+37"/>
        <source>Rozšířené</source>
        <translation>Advanced</translation>
    </message>
    <message>
        <location line="-211"/>
        <source>Přepínání vzhledu mezi zjednodušeným a plným zobrazením parametrů</source>
        <translation>Switch between the simplified and the full view of the parameters</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Uložit</source>
        <translation>Save</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Zrušit</source>
        <translation>Discard</translation>
    </message>
    <message>
        <location line="+172"/>
        <location line="+37"/>
        <source>Základní</source>
        <translation>Basic</translation>
    </message>
</context>
<context>
    <name>core::Configuration</name>
    <message>
        <location filename="../../Core/configuration.cpp" line="+183"/>
        <location line="+172"/>
        <source>Databáze Morvane</source>
        <translation>Morvane database</translation>
    </message>
    <message>
        <location line="-33"/>
        <source>Soubor nelze přečíst</source>
        <translation>Cannot read the file</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Heslo databáze neodpovídá souboru %1.
Soubor byl uložen s jiným heslem, než určuje nastavení „%2“.</source>
        <translation>The database password does not fit the file %1.
The file was saved with a password other than the one the setting “%2” gives.</translation>
    </message>
    <message>
        <location line="+62"/>
        <location line="+6"/>
        <source>Chyba</source>
        <translation>Error</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Otázka</source>
        <translation>Question</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Chybný databázový soubor, chcete jej smazat?</source>
        <translation>The database file is damaged. Do you want to delete it?</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Pokud odpovíte NE, budete vyzváni k zadání názvu nové databáze.</source>
        <translation>If you answer NO, you will be asked for the name of a new database.</translation>
    </message>
    <message>
        <location line="-15"/>
        <source>Databázi %1 nelze přečíst: byla uložena s jiným heslem, nebo je poškozená. Uložení ji nepřepíše, soubor zůstane beze změny.
Uložte konfiguraci do jiného souboru.</source>
        <translation>The database %1 cannot be read: it was saved with another password, or it is damaged. Saving will not overwrite it; the file stays as it is.
Save the configuration to another file.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Uložit jako</source>
        <translation>Save as</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Storno</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>core::ConfigurationSaveQuery</name>
    <message>
        <location filename="../../Core/configurationsavequery.cpp" line="+18"/>
        <location line="+41"/>
        <source>Byly provedeny změny</source>
        <translation>Changes have been made</translation>
    </message>
    <message>
        <location line="-34"/>
        <source>Nelze provést uložení. Upravte prosím zvýrazněné položky</source>
        <translation>Cannot save. Please correct the highlighted items</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Byly provedeny změny v nastavení</source>
        <translation>The settings have been changed</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Databáze není uložena</source>
        <translation>The database has not been saved</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Zapsat změny</source>
        <translation>Write changes</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Akce bude pokračovat, jakmile budou změny uloženy</source>
        <translation>The action will continue once the changes are saved</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Ignorovat</source>
        <translation>Ignore</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Akce bude pokračovat, změny se nezapíší</source>
        <translation>The action will continue; the changes will not be written</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Storno</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Akce bude přerušena</source>
        <translation>The action will be cancelled</translation>
    </message>
</context>
<context>
    <name>core::Core</name>
    <message>
        <location filename="../../Core/core.cpp" line="+87"/>
        <location line="+176"/>
        <location line="+71"/>
        <location line="+23"/>
        <location filename="../../Core/coredevicework.cpp" line="+43"/>
        <location line="+90"/>
        <location filename="../../Core/corepluginscan.cpp" line="+70"/>
        <location line="+105"/>
        <source>Chyba</source>
        <translation>Error</translation>
    </message>
    <message>
        <location filename="../../Core/corepluginscan.cpp" line="-105"/>
        <source>Nebyly nalezeny podpůrné části programu!</source>
        <translation>No device plug-ins were found!</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Načítání zařízení</source>
        <translation>Loading devices</translation>
    </message>
    <message>
        <location filename="../../Core/coredevicework.cpp" line="-89"/>
        <location filename="../../Core/corepluginscan.cpp" line="+87"/>
        <source>Program pro dané zařízení nelze načíst</source>
        <translation>The program for this device cannot be loaded</translation>
    </message>
    <message>
        <location filename="../../Core/core.cpp" line="-269"/>
        <source>Databázi nelze otevřít</source>
        <translation>Cannot open the database</translation>
    </message>
    <message>
        <location line="+176"/>
        <source>Zařízení konfiguraci přijalo, ale do databáze %1 ji nebylo možné uložit. Databáze obsahuje předchozí záznam.</source>
        <translation>The device took the configuration, but it could not be saved to the database %1. The database holds its previous record.</translation>
    </message>
    <message>
        <location line="+48"/>
        <location line="+29"/>
        <location line="+10"/>
        <location filename="../../Core/coredevicework.cpp" line="+32"/>
        <source>Varování</source>
        <translation>Warning</translation>
    </message>
    <message>
        <location filename="../../Core/coredevicework.cpp" line="+0"/>
        <source>Zařízení není vzdáleně dostupné!</source>
        <translation>The device is not available remotely!</translation>
    </message>
    <message>
        <location line="+57"/>
        <source>Se zařízením se nelze spojit!</source>
        <translation>Cannot connect to the device!</translation>
    </message>
    <message>
        <location line="+100"/>
        <source>Vzdálené připojení</source>
        <translation>Remote connection</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Vzdálené připojení není nastaveno. Chybí nastavení:</source>
        <translation>Remote connection is not set up. Missing settings:</translation>
    </message>
    <message>
        <source>Vzdálené připojení není v této verzi programu k dispozici.</source>
        <translation type="vanished">Remote connection is not available in this version of the program.</translation>
    </message>
    <message>
        <location filename="../../Core/core.cpp" line="-158"/>
        <location line="+8"/>
        <source>Ukládání konfigurace</source>
        <translation>Saving the configuration</translation>
    </message>
    <message>
        <location line="+66"/>
        <source>Konfiguraci se nepodařilo uložit do databáze</source>
        <translation>Could not save the configuration to the database</translation>
    </message>
    <message>
        <source>Databázi %1 se nepodařilo vrátit do stavu před uložením. Stále obsahuje konfiguraci, která nebyla zapsána do zařízení.</source>
        <translation type="vanished">The database %1 could not be put back as it was before the save. It still holds the configuration that was not written to the device.</translation>
    </message>
    <message>
        <location line="+46"/>
        <source>Import nahradí současnou konfiguraci. Pokračovat?</source>
        <translation>The import will replace the current configuration. Continue?</translation>
    </message>
    <message>
        <location line="+29"/>
        <location line="+10"/>
        <source>Vybrané nastavení neodpovídá stávajícímu typu zařízení!</source>
        <translation>The selected settings do not match the current device type!</translation>
    </message>
    <message>
        <location line="-17"/>
        <location line="+23"/>
        <source>Soubor nelze přečíst</source>
        <translation>Cannot read the file</translation>
    </message>
    <message>
        <location filename="../../Core/corefirmware.cpp" line="+49"/>
        <source>Kontrola aktualizací</source>
        <translation>Update check</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Adresa serveru aktualizací není nastavena (Update/serverUrl).</source>
        <translation>The update server address is not set (Update/serverUrl).</translation>
    </message>
    <message>
        <location line="+41"/>
        <source>Aktualizovat</source>
        <translation>Update</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Aktualizovat na</source>
        <translation>Update to</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Nalezen nepodporovaný firmware</source>
        <translation>Found unsupported firmware</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Otázka</source>
        <translation>Question</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Firmware</source>
        <translation>Firmware</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>bude aktualizován</source>
        <translation>will be updated</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>bude aktualizován na</source>
        <translation>will be updated to</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+16"/>
        <source>Informace</source>
        <translation>Information</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Firmware zařízení je aktuální</source>
        <translation>The device firmware is up to date</translation>
    </message>
    <message>
        <location filename="../../Core/coredevicework.cpp" line="+112"/>
        <source>Připojování k zařízení</source>
        <translation>Connecting to the device</translation>
    </message>
</context>
<context>
    <name>core::DownloadDialog</name>
    <message>
        <location filename="../../Core/downloaddialog.cpp" line="+69"/>
        <source>Stáhnout a aktualizovat</source>
        <translation>Download and update</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Odložit aktualizaci</source>
        <translation>Postpone the update</translation>
    </message>
</context>
<context>
    <name>core::DownloadModuleDialog</name>
    <message>
        <location line="-17"/>
        <location filename="../../Core/downloadmoduledialog.cpp" line="+65"/>
        <source>Přehled změn:</source>
        <translation>Changes:</translation>
    </message>
    <message>
        <location filename="../../Core/downloadmoduledialog.cpp" line="-9"/>
        <source>Program ke stažení</source>
        <translation>Software to download</translation>
    </message>
    <message>
        <location line="+22"/>
        <source>Stáhnout a aktualizovat</source>
        <translation>Download and update</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Aktualizovat později</source>
        <translation>Update later</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Automatická kontrola aktualizací</source>
        <translation>Check for updates automatically</translation>
    </message>
    <message>
        <location line="+38"/>
        <source>%1 + firmware %2</source>
        <translation>%1 + firmware %2</translation>
    </message>
</context>
<context>
    <name>core::Downloader</name>
    <message>
        <location filename="../../Core/downloader.cpp" line="+325"/>
        <source>Kontrola aktualizací</source>
        <translation>Checking for updates</translation>
    </message>
    <message>
        <location line="+36"/>
        <source>Nalezena nová verze Morvaneu</source>
        <translation>A new version of Morvane was found</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Aktualizovat?</source>
        <translation>Update?</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Nová verze</source>
        <translation>New version</translation>
    </message>
    <message>
        <location line="+3"/>
        <location line="+43"/>
        <location filename="../../Core/downloaderfetch.cpp" line="+273"/>
        <source>Čekejte prosím</source>
        <translation>Please wait</translation>
    </message>
    <message>
        <location filename="../../Core/downloaderfetch.cpp" line="-191"/>
        <source>Stahování aktualizace</source>
        <translation>Downloading the update</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Stahování firmware</source>
        <translation>Downloading firmware</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Stahování seznamu změn</source>
        <translation>Downloading the change log</translation>
    </message>
    <message>
        <location filename="../../Core/downloader.cpp" line="-51"/>
        <source>Stáhne se instalační program %1.</source>
        <translation>The installer %1 will be downloaded.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Stáhne se soubor %1.</source>
        <translation>The file %1 will be downloaded.</translation>
    </message>
    <message>
        <location line="+108"/>
        <source>Aktualizace byla nainstalována:</source>
        <translation>The update has been installed:</translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../../Core/downloaderfetch.cpp" line="-25"/>
        <source>zásuvný modul %1</source>
        <translation>plug-in %1</translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../../Core/downloaderfetch.cpp" line="+14"/>
        <source>firmware %1</source>
        <translation>firmware %1</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Aktualizace</source>
        <translation>Update</translation>
    </message>
    <message>
        <location filename="../../Core/downloaderfetch.cpp" line="-14"/>
        <source>program %1</source>
        <translation>program %1</translation>
    </message>
    <message>
        <location filename="../../Core/downloader.cpp" line="-7"/>
        <source>Tyto aktualizace se nepodařilo nainstalovat:</source>
        <translation>These updates could not be installed:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>U nich se nic nezměnilo, zůstávají dosavadní verze.</source>
        <translation>Nothing was changed for these; the versions installed so far remain.</translation>
    </message>
</context>
<context>
    <name>core::Gui</name>
    <message>
        <source>Vzdálené připojení</source>
        <translation type="vanished">Remote connection</translation>
    </message>
    <message>
        <source>Vzdálené připojení není v této verzi programu k dispozici.</source>
        <translation type="vanished">Remote connection is not available in this version of the program.</translation>
    </message>
</context>
<context>
    <name>core::ImportSaveDialog</name>
    <message>
        <location filename="../../Core/importsavedialog.cpp" line="+16"/>
        <location line="+17"/>
        <source>Byly provedeny změny</source>
        <translation>Changes have been made</translation>
    </message>
    <message>
        <location line="-15"/>
        <source>Uložit do zařízení</source>
        <translation>Save to device</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Uložit do databáze a zařízení</source>
        <translation>Save to database and device</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Storno</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>core::InitialDialog</name>
    <message>
        <location filename="../../Core/initialdialog.cpp" line="+228"/>
        <location line="+129"/>
        <source>Nebylo nalezeno žádné podporované zařízení</source>
        <translation>No supported device was found</translation>
    </message>
    <message>
        <location line="-128"/>
        <source>Načíst znovu</source>
        <translation>Reload</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Zpět</source>
        <translation>Back</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Při spuštění SW automaticky otevřít připojené zařízení</source>
        <translation>Open the connected device automatically at start</translation>
    </message>
    <message>
        <location line="+32"/>
        <location line="+5"/>
        <location line="+308"/>
        <location line="+2"/>
        <source>Otevřít</source>
        <translation>Open</translation>
    </message>
    <message>
        <location line="-313"/>
        <location line="+312"/>
        <source>Vytvořit</source>
        <translation>Create</translation>
    </message>
    <message>
        <location line="-172"/>
        <location line="+182"/>
        <source>Vyberte typ zařízení:</source>
        <translation>Choose the device type:</translation>
    </message>
    <message>
        <location line="-24"/>
        <source>Spojit se lokálně</source>
        <translation>Connect locally</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Spojit se se zařízením připojeným kabelem</source>
        <translation>Connect to a device attached by cable</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Spojit se dálkově</source>
        <translation>Connect remotely</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Připojení prostřednictvím vzdáleného přistupu</source>
        <translation>Connect through remote access</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Offline nastavení</source>
        <translation>Offline settings</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Nastavení bez připojeného zařízení</source>
        <translation>Settings without a connected device</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Konec</source>
        <translation>Exit</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Ukončení programu</source>
        <translation>Exit the program</translation>
    </message>
</context>
<context>
    <name>core::InstalationInfoDialog</name>
    <message>
        <location filename="../../Core/instalationinfodialog.cpp" line="+131"/>
        <source>Informace o instalaci</source>
        <translation>Installation information</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Montážní firma</source>
        <translation>Installer</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+4"/>
        <source>Jméno</source>
        <translation>Name</translation>
    </message>
    <message>
        <location line="-3"/>
        <location line="+4"/>
        <source>Telefon</source>
        <translation>Phone</translation>
    </message>
    <message>
        <location line="-3"/>
        <location line="+4"/>
        <source>Email</source>
        <translation>Email</translation>
    </message>
    <message>
        <location line="-3"/>
        <source>Zákazník</source>
        <translation>Customer</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Instalace</source>
        <translation>Installation</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Umístění</source>
        <translation>Location</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Poznámka</source>
        <translation>Note</translation>
    </message>
</context>
<context>
    <name>core::MainWindow</name>
    <message>
        <location filename="../../Core/mainwindow.cpp" line="+251"/>
        <source>Morvane</source>
        <translation>Morvane</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Otevřít nastavení</source>
        <translation>Open settings</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Načti</source>
        <translation>Load</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Konec</source>
        <translation>Exit</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+1"/>
        <source>Online</source>
        <translation>Online</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>O programu</source>
        <translation>About</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Uložit nastavení</source>
        <translation>&amp;Save settings</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>U&amp;ložit nastavení jako</source>
        <translation>Save settings &amp;as</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Resetovat do výrobního nastavení</source>
        <translation>Reset to factory settings</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Konec</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Import</source>
        <translation>&amp;Import</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Aktualizovat firmware</source>
        <translation>Update firmware</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Automatické aktualizace</source>
        <translation>Automatic updates</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Internet</source>
        <translation>Internet</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Zobrazovat bublinovou nápovědu</source>
        <translation>Show tool tips</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>E&amp;xport událostí</source>
        <translation>E&amp;xport events</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Výchozí vzhled</source>
        <translation>Default layout</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Informace o instalaci</source>
        <translation>Installation information</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Export</source>
        <translation>Export</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Při spuštění SW automaticky otevřít připojené zařízení</source>
        <translation>Open the connected device automatically at start</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Soubor</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Zařízení</source>
        <translation>&amp;Device</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Aktuální</source>
        <translation>Current</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Historie</source>
        <translation>History</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Import</source>
        <translation>Import</translation>
    </message>
    <message>
        <location line="+356"/>
        <source>po USB</source>
        <translation>USB</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>vzdálený</source>
        <translation>remote</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>offline</source>
        <translation>offline</translation>
    </message>
    <message>
        <location line="+72"/>
        <source>Informace</source>
        <translation>Information</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Změny se projeví s příštím startem aplikace</source>
        <translation>The changes take effect the next time the application starts</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Otázka</source>
        <translation>Question</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Opravdu chcete resetovat nastavení zařízení?</source>
        <translation>Do you really want to reset the device settings?</translation>
    </message>
</context>
<context>
    <name>core::ParamClient</name>
    <message>
        <location filename="../../Core/paramclient.cpp" line="+141"/>
        <source>Chyba</source>
        <translation>Error</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Chyba komunikace se serverem</source>
        <translation>Server communication error</translation>
    </message>
</context>
<context>
    <name>core::RemoteConnectionDialog</name>
    <message>
        <location filename="../../Core/remoteconnectiondialog.cpp" line="+93"/>
        <source>Nastavení vzdálené komunikace</source>
        <translation>Remote communication settings</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Registrační kód:</source>
        <translation>Registration code:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Telefonní číslo:</source>
        <translation>Phone number:</translation>
    </message>
    <message>
        <location line="+25"/>
        <source>Registrační kód musí mít tvar XXXXX-XXXXX-XXXX.</source>
        <translation>The registration code must have the form XXXXX-XXXXX-XXXX.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Telefonní číslo musí začínat „+“ a číslicí, nebo „00“.</source>
        <translation>The phone number must start with “+” and a digit, or with “00”.</translation>
    </message>
</context>
<context>
    <name>core::SaveRecovery</name>
    <message>
        <source>Program byl ukončen během ukládání konfigurace, dříve než zařízení zápis potvrdilo.</source>
        <translation type="vanished">The program was ended while it saved the configuration, before the device confirmed the write.</translation>
    </message>
    <message>
        <source>Databázi %1 se nepodařilo vrátit do stavu před uložením. Stále obsahuje konfiguraci, která nebyla zapsána do zařízení.</source>
        <translation type="vanished">The database %1 could not be put back as it was before the save. It still holds the configuration that was not written to the device.</translation>
    </message>
    <message>
        <source>Databáze %1 byla vrácena do stavu před tímto uložením.</source>
        <translation type="vanished">The database %1 was put back as it was before this save.</translation>
    </message>
    <message>
        <source>Databáze %1 vzniklá tímto uložením byla odstraněna.</source>
        <translation type="vanished">The database %1, created by this save, was removed.</translation>
    </message>
</context>
<context>
    <name>hint</name>
    <message>
        <location filename="../kq31/KQ31.description-texts.cpp" line="+3"/>
        <source>Možnost zadat až 10 uživatelů s nastavením telefonních čísel, reportů a oprávněním ovládat.</source>
        <translation>Up to 10 users with their phone numbers, reports and control rights.</translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="+5"/>
        <source>Pořadí v zařízení</source>
        <translation>Position in the device</translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="+4"/>
        <source>Pole pro zadání telefonního čísla daného uživatele</source>
        <translation>Phone number of the user</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Prozvoněním se změní stav relé a hovor bude odmítnut. 
Odešle se zpět SMS o aktuálním stavu.</source>
        <translation>A ring toggles the relay and the call is rejected.
An SMS with the current state is sent back.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Po označení je na telefonní číslo odesílána
SMS o aktivaci / deaktivaci vstupu IN1.</source>
        <translation>When ticked, the phone number receives an SMS
about the activation / deactivation of input IN1.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Po označení je na telefonní číslo odesílána
SMS o aktivaci / deaktivaci vstupu IN2.</source>
        <translation>When ticked, the phone number receives an SMS
about the activation / deactivation of input IN2.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Upozorní uživatele krátkým prozvoněním na příchozí SMS
při aktivaci vstupu IN1(2).</source>
        <translation>Alerts the user with a short ring to an incoming SMS
when input IN1(2) becomes active.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Odesílání automatických SMS zpráv na servisní čísla o stavu zařízení.</source>
        <translation>Automatic SMS messages about the device state to the service numbers.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Odesílání servisních SMS dle nastavení.
Obdrží heslo při požadavku na zaslání.</source>
        <translation>Receives service SMS as set.
Receives the password when it is requested.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Výběr skupin servisních reportů</source>
        <translation>Choice of service report groups</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Zobrazení aktuálního stavu vstupů. </source>
        <translation>Current state of the inputs.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Nastavení vstupu / výstupu se provádí v záložce dle zvolené Zvláštní funkce.</source>
        <translation>The input / output is set up on the tab of the chosen special function.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Nastavení textů odesílaných SMS od daného vstupu.
Pokud není text vyplněn, SMS se neodesílá. </source>
        <translation>Texts of the SMS sent for the input.
An empty text sends no SMS.</translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="+15"/>
        <source>Text SMS o aktivaci daného vstupu.</source>
        <translation>Text of the SMS on activation of the input.</translation>
    </message>
    <message>
        <location line="+3"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="+2"/>
        <source>Text SMS o deaktivaci daného vstupu.</source>
        <translation>Text of the SMS on deactivation of the input.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Zpoždění aktivace vstupu. 
Aktivace vstupu kratší než zvolený čas vstup neaktivuje.
K deaktivaci dojde vždy po 1s bez ohledu na zvolený čas.</source>
        <translation>Activation delay of the input.
An activation shorter than the chosen time does not activate the input.
Deactivation always follows after 1 s whatever the chosen time.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Aktuální stav konkrétního vstupu/výstupu</source>
        <translation>Current state of the input/output</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Změní logiku vstupu IN1 ze spínacího na rozpínací.</source>
        <translation>Changes input IN1 from normally open to normally closed.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Relé REL1 kopíruje stav vstupu IN1. 
Aktivace vstupu IN1 je nadřazena vzdálenému ovládání REL1. 
Pokud je nastaven časovač u REL1 je výstup sepnut po dobu 
aktivace vstupu IN1 plus hodnota časovače.</source>
        <translation>Relay REL1 follows the state of input IN1.
Activation of IN1 takes precedence over remote control of REL1.
With a timer set on REL1 the output stays on while
IN1 is active plus the timer value.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Zobrazení aktuálního stavu výstupů. </source>
        <translation>Current state of the outputs.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Text SMS pro zapnutí daného relé. </source>
        <translation>Text of the SMS that switches the relay on.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Text SMS pro vypnutí daného relé. </source>
        <translation>Text of the SMS that switches the relay off.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Nastavení typu reakce výstupu. Při použití funkce&quot;Impulz&quot; je možné předčasné vypnutí SMS příkazem.</source>
        <translation>How the output reacts. With the &quot;Impulse&quot; function the output can be switched off early by an SMS command.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Relé při ovládání zapne na nastavený čas. </source>
        <translation>When controlled, the relay switches on for the set time.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>SMS report o zapnutí.
Pokud není text vyplněn, SMS se neodesílá. </source>
        <translation>Switch-on SMS report.
An empty text sends no SMS.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Text SMS o sepnutí daného relé.</source>
        <translation>Text of the SMS about the relay switching on.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>SMS report o vypnutí.
Pokud není text vyplněn, SMS se neodesílá. </source>
        <translation>Switch-off SMS report.
An empty text sends no SMS.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Text SMS o vypnutí daného relé.</source>
        <translation>Text of the SMS about the relay switching off.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Možnost měnit stav jednotlivého výstupu</source>
        <translation>Toggles the output</translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="-6"/>
        <source>Textové pole pro vložení popisu</source>
        <translation>Text field for a description</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Nastavení mezí a SMS reportů při připojení KQ-31T</source>
        <translation>Limits and SMS reports with a KQ-31T connected</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Překročení horní nebo dolní teplotní meze aktivuje výstupní relé REL2 a sepne vstup IN2.
Odešle se SMS všem uživatelům kteří mají označen přenos od vstupu IN2 u kterého lze 
využít funkci Zpoždění vstupu.</source>
        <translation>Crossing the upper or lower temperature limit switches relay REL2 on and activates input IN2.
An SMS is sent to all users who receive reports of input IN2, for which
the input delay can be used.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Lze nastavit v rozsahu -27°C až 125°C.
Horní teplotní mez musí být minimálně o 3 °C vyšší než Dolní mez.
SMS příkaz pro změnu &quot;ATH xx&quot;</source>
        <translation>Range -27°C to 125°C.
The upper limit must be at least 3 °C above the lower limit.
SMS command to change it: &quot;ATH xx&quot;</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Lze nastavit v rozsahu -30°C až 122°C.
Dolní teplotní mez musí být minimálně o 3 °C nižší než Horní mez.
SMS příkaz pro změnu &quot;ATL xx&quot;</source>
        <translation>Range -30°C to 122°C.
The lower limit must be at least 3 °C below the upper limit.
SMS command to change it: &quot;ATL xx&quot;</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Překročení horní nebo dolní teplotní meze odešle SMS všem uživatelům, kteří mají označen přenos.</source>
        <translation>Crossing the upper or lower temperature limit sends an SMS to all users with reports ticked.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Návrat teploty do stanovených mezí odešle SMS všem uživatelům, kteří mají označen přenos.</source>
        <translation>The temperature&apos;s return within the limits sends an SMS to all users with reports ticked.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Zpoždění odeslání reportu o překročení teplotní meze. 
Překročení teplotní meze kratší než nastavený čas nebude reportováno.</source>
        <translation>Delay of the report about a crossed temperature limit.
A crossing shorter than the set time is not reported.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Zapnutí odeslání SMS na servisní čísla  o překročení horní nebo dolní teplotní meze. V záložce Uživatelé je nutné zvolit požadovaným telefonním číslům volbu &quot;Servisní SMS&quot;. Zařízení posílá SMS při překročení / podtečení / návratu teploty do požadovaných mezí.</source>
        <translation>SMS to the service numbers when the upper or lower temperature limit is crossed. On the Users tab, tick &quot;Service SMS&quot; for the phone numbers wanted. The device sends an SMS when the temperature rises above, falls below or returns within the limits.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Odeslání SMS o překročení horní teplotní meze.
SMS o vrácení do správného rozsahu teplot se odesílá při poklesu o 3°C. </source>
        <translation>SMS when the upper temperature limit is exceeded.
The SMS about the return to the right range is sent after a fall of 3°C.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Odeslání SMS o překročení dolní teplotní meze.
SMS o vrácení do správného rozsahu teplot se odesílá při vzrůstu o 3°C. </source>
        <translation>SMS when the lower temperature limit is crossed.
The SMS about the return to the right range is sent after a rise of 3°C.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>SMS příkaz pro zjištění aktuálního stavu:</source>
        <translation>SMS command for the current state:</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Nastavení pro připojený termostat</source>
        <translation>Settings for a connected thermostat</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Nastavení teplot, SMS příkazů a hystereze pro funkci termostatu.</source>
        <translation>Temperatures, SMS commands and hysteresis of the thermostat function.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Termostat ovládá REL1 dle nastavených teplot a zvoleného režimu TC nebo TE s nastavenou hysterezí.</source>
        <translation>The thermostat drives REL1 by the set temperatures and the chosen mode TC or TE with the set hysteresis.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Lze nastavit v rozsahu
-30°C až 99°C
SMS příkaz pro změnu &quot;TC xx&quot;</source>
        <translation>Range
-30°C to 99°C
SMS command to change it: &quot;TC xx&quot;</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Lze nastavit v rozsahu 
-30°C až 99°C
SMS příkaz pro změnu &quot;TE xx&quot;</source>
        <translation>Range
-30°C to 99°C
SMS command to change it: &quot;TE xx&quot;</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Odpovídající hodnoty/stavy parametrů pro dané zařízení</source>
        <translation>Values/states of the device&apos;s parameters</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Text ovládací SMS pro sepnutí REL1.
V režimu termostat přepne na komfortní teplotu.
Může být podmíněno zadáním hesla.</source>
        <translation>Text of the control SMS that switches REL1 on.
In thermostat mode it selects the comfort temperature.
May require the password.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Text ovládací SMS pro sepnutí REL1.
V režimu termostat přepne na ekonomickou teplotu.
Může být podmíněno zadáním hesla.</source>
        <translation>Text of the control SMS that switches REL1 off.
In thermostat mode it selects the economy temperature.
May require the password.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>SMS příkaz pro zjištění aktuálního stavu:
TMP</source>
        <translation>SMS command for the current state:
TMP</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Aktuálně zvolený režim topení a jeho nastavená hodnota.</source>
        <translation>Heating mode now selected and its set value.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Nastavení pro externí měřič spotřeby</source>
        <translation>Settings for an external consumption meter</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Nastavení parametrů pro měření spotřeby</source>
        <translation>Consumption metering parameters</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Funkce je určena pro čítání pulzů přiváděných na vstup IN2.</source>
        <translation>Counts the pulses fed to input IN2.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Rozsah 1 - 10 000 impulsů na jednotku. 
Nastavte dle parametrů počítadla.</source>
        <translation>Range 1 - 10 000 pulses per unit.
Set it from the meter&apos;s data.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Název jednotky měřené veličiny. Např. kWh, m3 apod.</source>
        <translation>Name of the measured unit, e.g. kWh, m3.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Lze nastavit souhlasný stav s přístrojovým počítadlem.
SMS příkaz pro nastavení &quot;CNT xxx.xxx&quot;</source>
        <translation>Lets the counter match the meter&apos;s own counter.
SMS command to set it: &quot;CNT xxx.xxx&quot;</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Nastavení hodnoty počítadla</source>
        <translation>Sets the counter value</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Stav počítadla ve 23:59:59 z uvedeného data.
SMS příkaz pro zjištění:CNT</source>
        <translation>Counter value at 23:59:59 of the date shown.
SMS command to query it: CNT</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Vynuluje veškeré údaje o stavu počítadla v historii.</source>
        <translation>Clears all counter values in the history.</translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="+45"/>
        <source>Nastavení rozšířených možností zařízení a SIM karty</source>
        <translation>Advanced settings of the device and the SIM card</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Obecné parametry zařízení</source>
        <translation>General device parameters</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Definuje název zařízení který je uváděn v SMS zprávách odesílaných ze zařízení.</source>
        <translation>Name of the device used in the SMS messages it sends.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Heslo pro ovládací SMS nebo spouštění SW.
Může obsahovat pouze čísla.
SMS příkaz pro změnu &quot;původní heslo PSWD nové heslo&quot;.</source>
        <translation>Password for control SMS or for starting the software.
Digits only.
SMS command to change it: &quot;old password PSWD new password&quot;.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Pokud je zapnuto, musí byt každý SMS příkaz uvozen heslem: HESLO/mezera/PŘÍKAZ.
Pokud je vypnuto, lze ovládat pouze z telefonních čísel uživatelů podle nastavení 
oprávnění na kartě &quot;Základní nastavení&quot;. Heslo se nezadává:    PŘÍKAZ
SMS příkaz pro zapnutí hesla &quot;xxxx PSWD ON&quot;
SMS příkaz pro vypnutí hesla &quot;xxxx PSWD OFF&quot;</source>
        <translation>When on, every SMS command must start with the password: PASSWORD/space/COMMAND.
When off, the device takes commands only from the users&apos; phone numbers by the
rights on the &quot;Basic settings&quot; tab, without the password:    COMMAND
SMS command to switch the password on: &quot;xxxx PSWD ON&quot;
SMS command to switch the password off: &quot;xxxx PSWD OFF&quot;</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>K spuštění programu je vyžadováno Heslo.</source>
        <translation>The password is required to start the program.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Výchozí stav výstupů REL1 a REL2 po obnově napájení.</source>
        <translation>State of outputs REL1 and REL2 after power returns.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Aktivuje funkci posílání automatických SMS zpráv na servisní čísla o stavu zařízení v definovaném čase a periodě.</source>
        <translation>Sends automatic SMS messages about the device state to the service numbers at the set time and period.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Perioda zasílání automatických zpráv.
Rozsah 1-60 dní.</source>
        <translation>Period of the automatic messages.
Range 1-60 days.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Čas odeslání.</source>
        <translation>Sending time.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Nastavení vnitřních hodin</source>
        <translation>Setting of the internal clock</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Aktuální čas v zařízení</source>
        <translation>Current time in the device</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Způsob seřizování vnitřních hodin</source>
        <translation>How the internal clock is set</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Nastavení GSM komunikace</source>
        <translation>GSM communication settings</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>PIN vložené SIM karty.
Pokud je na kartě vypnut, pole nechte prázdné.</source>
        <translation>PIN of the inserted SIM card.
Leave empty when the card has no PIN.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Omezení odeslaných SMS zpráv v průběhu jednoho dne.
K vynulování dojde ve 00:00 hodin nebo příkazem &quot;SMS RESET&quot;.</source>
        <translation>Limit of SMS messages sent in one day.
Reset at 00:00 or by the command &quot;SMS RESET&quot;.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Nastavení parametrů pro SIM karty s kreditem. V zařízení se nedoporučuje používat předplacené SIM karty, protože zvyšují riziko selhání díky vyčerpání kreditu nebo vypršení časové platnosti kreditu.
Atuální zůstatek lze zjistit SMS příkazem &quot;STATUS&quot;</source>
        <translation>Parameters for prepaid SIM cards. Prepaid SIM cards are not recommended in the device: they raise the risk of failure when the credit runs out or expires.
The current balance can be queried by the SMS command &quot;STATUS&quot;</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Kontrola zůstatku kreditu na předplacených kartách.
Atuální zůstatek lze zjistit SMS příkazem &quot;STATUS&quot;.</source>
        <translation>Checks the credit balance of prepaid cards.
The current balance can be queried by the SMS command &quot;STATUS&quot;.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Povel pro automatické zjištění stavu kreditu. Pro O2 *104*# T-Mobile *101# a Vodafone *22#</source>
        <translation>Sequence that queries the credit automatically. For O2 *104*# T-Mobile *101# and Vodafone *22#</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Pozice (pořadové číslo znaku) ve zprávě od operátora, na které začíná číselný údaj o zůstatku kreditu</source>
        <translation>Position (character number) in the operator&apos;s message where the credit amount begins</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Perioda zjišťování kreditu. 
Rozsah 1- 14 dní.</source>
        <translation>Credit check period.
Range 1-14 days.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Nastavení času, kdy dojde k dotazu na stav kreditu</source>
        <translation>Time of day of the credit query</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Možnost nastavit spodní limit pro automatické zjišťování kreditu na předplacené SIM kartě v Kč. Je-li zjištěný kredit pod tímto limitem, odešle systém informační SMS na servisní čísla</source>
        <translation>Lower limit in CZK for the automatic credit check of a prepaid SIM card. When the credit found is below it, the system sends an information SMS to the service numbers</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Odesílání SMS o výpadku napájení 230V.
Výpadky kratší než 30 sekund se neposílají.</source>
        <translation>SMS about a 230V power failure.
Failures shorter than 30 seconds are not reported.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Zpozdí odeslání SMS o výpadku napájení 230V o 30 minut.</source>
        <translation>Delays the SMS about a 230V power failure by 30 minutes.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Odeslání SMS o nízké úrovni napětí záložního akumulátoru.
K vyhlášení dojde při poklesu pod 25% kapacity akumulátoru.</source>
        <translation>SMS about a low backup battery voltage.
Reported when the battery falls below 25% of its capacity.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Odesílání SMS o poruše teplotního čidla - termostatu.</source>
        <translation>SMS about a fault of the temperature sensor - thermostat.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Odeslání SMS o překročení horní teplotní meze.
SMS o vrácení do správného rozsahu teplot se odesílá při poklesu o 3°C.</source>
        <translation>SMS when the upper temperature limit is exceeded.
The SMS about the return to the right range is sent after a fall of 3°C.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Odeslání SMS o poklesu aktuálního kreditu pod nastavený minimální zůstatek.</source>
        <translation>SMS when the credit falls below the set minimum balance.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Odeslání SMS o překročení nastaveného denního limitu odeslaných SMS.</source>
        <translation>SMS when the set daily limit of sent SMS is exceeded.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Přeposílat neplatné SMS příkazy na servisní čísla</source>
        <translation>Forward invalid SMS commands to the service numbers</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Detailní informace k zařízení a instalaci. Informace lze rovněž získat SMS příkazem: DINFO</source>
        <translation>Details of the device and the installation. They can also be queried by the SMS command: DINFO</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Poskytovatel GSM služeb</source>
        <translation>GSM service provider</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Stav napájecího napětí zařízení</source>
        <translation>State of the device&apos;s supply voltage</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>V případě nízké úrovně signálu (pod 40%)
doporučujeme použít externí anténu.</source>
        <translation>With a weak signal (below 40%)
an external antenna is recommended.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Kód pro registraci zařízení</source>
        <translation>Code for registering the device</translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="+86"/>
        <source>Verze firmware zařízení</source>
        <translation>Firmware version of the device</translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="+2"/>
        <source>Verze hardware zařízení</source>
        <translation>Hardware version of the device</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Jedinečné sériové číslo zařízení</source>
        <translation>Unique serial number of the device</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>IMEI zařízení</source>
        <translation>IMEI of the device</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Počet odeslaných SMS zpráv tento den.</source>
        <translation>Number of SMS messages sent today.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Aktuální stav nabití akumulátoru</source>
        <translation>Current battery charge</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Čas v zařízení při posledním načtení.</source>
        <translation>Device time at the last read.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Aktuální teplota.
Při překročení teplotních mezí je hodnota barevně zvýrazněná.</source>
        <translation>Current temperature.
Highlighted in colour when outside the temperature limits.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Aktuální stav počítadla.
SMS příkaz pro zjištění:CNT</source>
        <translation>Current counter value.
SMS command to query it: CNT</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Nutno vyplnit pro automatickou synchronizaci systémového času zařízení
po výpadku napájení.</source>
        <translation>Required for the automatic synchronisation of the device&apos;s system time
after a power failure.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Načtení událostí ze zařízení</source>
        <translation>Events read from the device</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Stav počítadla   </source>
        <translation>Counter value</translation>
    </message>
    <message>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="-150"/>
        <source>Nastavení až 100 uživatelů s jejich telefonními čísly, zasíláním reportů a oprávněním k ovládání relé</source>
        <translation>Up to 100 users with their phone numbers, reports and rights to control the relays</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Popis pro danou pozici</source>
        <translation>Description of the position</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Výběr uživatelů pro ovládání relé formou SMS</source>
        <translation>Users who may control the relay by SMS</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Výběr uživatelů pro ovládání relé prozvoněním. Telefon uživatele nesmí mít skryté číslo.</source>
        <translation>Users who may control the relay by ringing. The user&apos;s phone must not hide its number.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Počet ovládání prozvoněním, který má uživatel k dispozici (1-99). Bez limitu není počet omezen.</source>
        <translation>Number of ring controls available to the user (1-99). Without a limit the number is not restricted.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Nastavení vlastností vstupů A,B,C,D</source>
        <translation>Properties of the inputs A,B,C,D</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Odeslaný SMS report lze zdůraznit prozvoněním telefonů, kterým byla SMS odeslána</source>
        <translation>The SMS report can be stressed by ringing the phones it was sent to</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Aktuální stav konkrétního vstupu</source>
        <translation>Current state of the input</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Vstup je aktivován až po připojení na GND na dobu delší, než je nastavený čas. Lze nastavit od 0,5 s do 10 hodin.</source>
        <translation>The input counts as activated only after being connected to GND for longer than this time. Settable from 0.5 s to 10 hours.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Vstup je deaktivován až po odpojení od GND na dobu delší, než je nastavený čas. Lze nastavit od 0,5 s do 10 hodin.</source>
        <translation>The input counts as deactivated only after being disconnected from GND for longer than this time. Settable from 0.5 s to 10 hours.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Počet aktivací daného vstupu. Křížkem lze hodnotu vynulovat.</source>
        <translation>Number of activations of the input. The cross button resets it.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Aktuální stav napětí na jednotlivých vstupech zařízení.</source>
        <translation>Current voltage on each input of the device.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Nastavení výstupů X,Y</source>
        <translation>Settings of the outputs X,Y</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Relé X</source>
        <translation>Relay X</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Relé Y</source>
        <translation>Relay Y</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Text SMS, kterým se relé zapne. Nejvýše 30 znaků, velká a malá písmena se nerozlišují.</source>
        <translation>Text of the SMS that switches the relay on. Up to 30 characters, not case-sensitive.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Text SMS, kterým se relé vypne. Nejvýše 30 znaků, velká a malá písmena se nerozlišují.</source>
        <translation>Text of the SMS that switches the relay off. Up to 30 characters, not case-sensitive.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Relé sepne na nastavenou dobu. Lze nastavit od 1 s do 10 hodin.</source>
        <translation>The relay closes for the set time. Settable from 1 s to 10 hours.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Prozvoněním může relé ovládat kdokoliv, jinak jen uživatelé vybraní na záložce Uživatelé</source>
        <translation>Anybody may control the relay by ringing, otherwise only the users chosen on the Users tab</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>SMS může relé ovládat kdokoliv, jinak jen uživatelé vybraní na záložce Uživatelé</source>
        <translation>Anybody may control the relay by SMS, otherwise only the users chosen on the Users tab</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Aktuální stav konkrétního výstupu</source>
        <translation>Current state of the output</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Možnost měnit stav jednotlivých výstupů</source>
        <translation>Changes the state of each output</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Stiskem na tlačítko se změní stav daného relé</source>
        <translation>Pressing the button changes the state of the relay</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Počet sepnutí daného výstupu. Křížkem lze hodnotu vynulovat.</source>
        <translation>Number of switchings of the output. The cross button resets it.</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Heslo pro nastavení pomocí SMS příkazů. Lze nastavit 2-30 znaků</source>
        <translation>Code for settings by SMS commands. 2-30 characters</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Nastavení příkazu pro sledování stavu vstupů a výstupů</source>
        <translation>Command that reports the state of the inputs and outputs</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Zařízení odešle nejvýše 10 SMS během 15 minut, poté hodinu nevyhoví žádnému požadavku na odeslání SMS</source>
        <translation>The device sends at most 10 SMS within 15 minutes, then ignores requests to send SMS for one hour</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Datové spojení slouží ke komunikaci se serverem Quorvalen, SIM karta proto musí mít povolena data</source>
        <translation>The data connection serves the communication with the Quorvalen server, so the SIM card must allow data</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Heslo (pokud jej síť nepoužívá, nezadávat)</source>
        <translation>Password (leave empty if the network does not use one)</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Doporučujeme použít SIM kartu bez PIN kódu</source>
        <translation>We recommend a SIM card without a PIN</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Jméno (pokud jej síť nepoužívá, nezadávat)</source>
        <translation>Name (leave empty if the network does not use one)</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Pro O2 *104*# T-Mobile *101# a Vodafone *22#</source>
        <translation>For O2 *104*# T-Mobile *101# and Vodafone *22#</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Pozice znaku v odpovědi operátora, na které začíná výše kreditu</source>
        <translation>Position of the character in the operator&apos;s reply where the credit starts</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Jak často se kredit zjišťuje: 0 až 365 dní, 0 vypíná hlídání</source>
        <translation>How often the credit is checked: 0 to 365 days, 0 switches the check off</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Klesne-li kredit pod tuto hodnotu (v Kč), odešle zařízení informační SMS na servisní čísla</source>
        <translation>When the credit falls below this value (in CZK), the device sends an information SMS to the service numbers</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Automatické přepínání zimního a letního času. Platí v případě ručního seřizování času.</source>
        <translation>Automatic switching between standard and daylight saving time. Applies when the time is set by hand.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Typ vzdálené komunikace určuje, jak KQ-57K využívá data a jak jej lze nastavovat na dálku</source>
        <translation>The type of remote communication decides how the KQ-57K uses data and how it can be configured remotely</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Bez GPRS, a tedy bez vzdáleného připojení přes Morvane. Funkce SMS a prozvonění zůstávají zachovány.</source>
        <translation>No GPRS and so no remote connection through Morvane. SMS and ring functions stay as they are.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Vzdálené připojení přes Morvane, SIM karta musí mít povolena data</source>
        <translation>Remote connection through Morvane, the SIM card must allow data</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Plnohodnotná funkčnost ve spolupráci se službami MyQUORVALEN</source>
        <translation>Full functionality together with the MyQUORVALEN services</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Povolení GPRS přenosů</source>
        <translation>Allows GPRS transfers</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Odesílání logu událostí na server MyQUORVALEN</source>
        <translation>Sends the event log to the MyQUORVALEN server</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Popis stavů zařízení</source>
        <translation>Description of the device states</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>SMS odeslaná po úspěšném nastavení zařízení</source>
        <translation>SMS sent after the device was configured</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>SMS odeslaná při chybě v programovací SMS</source>
        <translation>SMS sent when a programming SMS has an error</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>SMS odeslaná po spuštění zařízení</source>
        <translation>SMS sent after the device started</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>SMS o výpadku napájení, odeslaná po 30 minutách, je-li připojena baterie KQ-57A</source>
        <translation>SMS on power failure, sent after 30 minutes when the KQ-57A battery is attached</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>SMS odeslaná po obnovení napájení</source>
        <translation>SMS sent when the power is back</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>SMS odeslaná po obnovení spojení se sítí GSM</source>
        <translation>SMS sent when the GSM connection is back</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>SMS odeslaná uživateli, který vyčerpal limit ovládání prozvoněním</source>
        <translation>SMS sent to a user who used up the ring control limit</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Úvodní text stavové SMS</source>
        <translation>Opening text of the status SMS</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Odpověď na úspěšně provedený příkaz</source>
        <translation>Reply to a command carried out</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Odpověď na chybný příkaz</source>
        <translation>Reply to a wrong command</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Textace SMS ze zařízení</source>
        <translation>Texts of the SMS from the device</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Detailní informace k zařízení a instalaci</source>
        <translation>Detailed information on the device and the installation</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Napájecí napětí zařízení</source>
        <translation>Supply voltage of the device</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Síla signálu sítě GSM</source>
        <translation>Strength of the GSM signal</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Registrační kód zařízení pro vzdálené připojení</source>
        <translation>Registration code of the device for remote connection</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Sériové číslo zařízení</source>
        <translation>Serial number of the device</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Operátor sítě GSM</source>
        <translation>Operator of the GSM network</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>IMEI modulu GSM v zařízení</source>
        <translation>IMEI of the device&apos;s GSM module</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Poslední zjištěný stav kreditu SIM karty</source>
        <translation>Last known credit of the SIM card</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Počet SMS odeslaných zařízením</source>
        <translation>Number of SMS sent by the device</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Počet SMS odeslaných na servisní čísla</source>
        <translation>Number of SMS sent to the service numbers</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Telefonní číslo SIM karty v zařízení. Pokud jej nelze načíst, lze jej zadat.</source>
        <translation>Phone number of the SIM card in the device. It can be entered when it cannot be read.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Kopírování registračního kódu</source>
        <translation>Copies the registration code</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Načtení událostí ze zařízení s možností filtrování</source>
        <translation>Reads the events from the device, with filtering</translation>
    </message>
</context>
<context>
    <name>moduleKQ_31::Configuration</name>
    <message>
        <location filename="../../plugins/kq31/model/configuration.cpp" line="+435"/>
        <source>Soubor KQ-31 Config</source>
        <translation>KQ-31 Config file</translation>
    </message>
    <message>
        <location line="-53"/>
        <source>Neplatný formát souboru.</source>
        <translation>Invalid file format.</translation>
    </message>
</context>
<context>
    <name>moduleKQ_31::Counter</name>
    <message>
        <location filename="../../plugins/kq31/pages/counter.cpp" line="+53"/>
        <source>Pro tuto funkci je nutné ke KQ-31-DIN připojit elektroměr, vodoměr, plynoměr apod. s impulzním výstupem viz obrázek</source>
        <translation>This function needs an electricity, water or gas meter etc. with a pulse output connected to the KQ-31-DIN, see the picture</translation>
    </message>
</context>
<context>
    <name>moduleKQ_31::Informations</name>
    <message>
        <location filename="../../plugins/kq31/pages/informations.cpp" line="+39"/>
        <source>Zde naleznete veškeré informace o typu, verzi a stavu zařízení.</source>
        <translation>Here you find all information about the device&apos;s type, version and state.</translation>
    </message>
</context>
<context>
    <name>moduleKQ_31::Inputs</name>
    <message>
        <location filename="../../plugins/kq31/pages/inputs.cpp" line="+88"/>
        <source>Pokud je vstup využit zvláštní funkcí (např. Měřič spotřeby), je jeho nastavení nepřístupné. Jeho nastavení se provádí v příslušné záložce.</source>
        <translation>If an input is used by a special function (e.g. the consumption meter), its settings are locked. They are set on that function&apos;s tab.</translation>
    </message>
</context>
<context>
    <name>moduleKQ_31::KQConfigImportParser</name>
    <message>
        <location filename="../../plugins/kq31/link/kqconfigimportparser.cpp" line="+33"/>
        <location line="+22"/>
        <source>Neplatný formát souboru.</source>
        <translation>Invalid file format.</translation>
    </message>
    <message>
        <location line="-3"/>
        <source>Chybná délka dat souboru.</source>
        <translation>Wrong file data length.</translation>
    </message>
</context>
<context>
    <name>moduleKQ_31::KQ_31</name>
    <message>
        <location filename="../../plugins/kq31/plugin/kq_31.cpp" line="+236"/>
        <location filename="../../plugins/kq31/plugin/kq_31connection.cpp" line="+183"/>
        <location line="+87"/>
        <location line="+12"/>
        <location line="+123"/>
        <location filename="../../plugins/kq31/plugin/kq_31firmware.cpp" line="+127"/>
        <location filename="../../plugins/kq31/plugin/kq_31history.cpp" line="+99"/>
        <location filename="../../plugins/kq31/plugin/kq_31language.cpp" line="+60"/>
        <location filename="../../plugins/kq31/plugin/kq_31loadsave.cpp" line="+103"/>
        <location line="+235"/>
        <location line="+124"/>
        <location filename="../../plugins/kq31/plugin/kq_31startchecks.cpp" line="+92"/>
        <source>Chyba</source>
        <translation>Error</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Chyba konfigurace!</source>
        <translation>Configuration error!</translation>
    </message>
    <message>
        <location filename="../../plugins/kq31/plugin/kq_31connection.cpp" line="-222"/>
        <location line="+87"/>
        <source>Zařízení neodpovídá!</source>
        <translation>The device does not respond!</translation>
    </message>
    <message>
        <location line="-33"/>
        <source>Nalezen nepodporovaný firmware, aktualizovat?</source>
        <translation>Unsupported firmware found. Update it?</translation>
    </message>
    <message>
        <location line="+46"/>
        <source>Bylo nalezeno jiné zařízení, ne %1. Spojení s ním nebylo navázáno: zůstáváte offline a úpravy zůstávají zachovány pro zařízení %1.</source>
        <translation>Another unit was found, not %1. No connection was made with it: you stay offline, and the edits are kept for unit %1.</translation>
    </message>
    <message>
        <location line="+122"/>
        <source>Chyba komunikace se zařízením!</source>
        <translation>Communication error with the device!</translation>
    </message>
    <message>
        <location filename="../../plugins/kq31/plugin/kq_31loadsave.cpp" line="-419"/>
        <source>Načítání konfigurace</source>
        <translation>Loading configuration</translation>
    </message>
    <message>
        <location line="+60"/>
        <source>Čtení konfigurace ze zařízení selhalo!</source>
        <translation>Reading the configuration from the device failed!</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Konfiguraci se nepodařilo načíst ze zařízení, proto ji nelze uložit. Načtěte ji znovu.</source>
        <translation>The configuration could not be read from the device, so it cannot be saved. Load it again.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Zařízení není připojeno: nastavení bylo uloženo jen do databáze, do zařízení zapsáno nebylo.</source>
        <translation>The device is not connected: the settings were saved to the database only, not written to the device.</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Konfiguraci se nepodařilo načíst ze zařízení. Stránky ukazují konfiguraci uloženou v databázi %1.</source>
        <translation>The configuration could not be read from the device. The pages show the configuration stored in the database on %1.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Konfiguraci se nepodařilo načíst ze zařízení. Stránky ukazují konfiguraci uloženou v databázi.</source>
        <translation>The configuration could not be read from the device. The pages show the configuration stored in the database.</translation>
    </message>
    <message>
        <location line="+137"/>
        <location line="+11"/>
        <source>Ukládání konfigurace</source>
        <translation>Saving configuration</translation>
    </message>
    <message>
        <location line="+51"/>
        <source>Zápis konfigurace do zařízení selhal!</source>
        <translation>Writing the configuration to the device failed!</translation>
    </message>
    <message>
        <location filename="../../plugins/kq31/plugin/kq_31actions.cpp" line="+34"/>
        <location line="+16"/>
        <location filename="../../plugins/kq31/plugin/kq_31connection.cpp" line="-168"/>
        <location filename="../../plugins/kq31/plugin/kq_31loadsave.cpp" line="-73"/>
        <location line="+187"/>
        <source>Varování</source>
        <translation>Warning</translation>
    </message>
    <message>
        <location filename="../../plugins/kq31/plugin/kq_31loadsave.cpp" line="+1"/>
        <source>Nastavení zařízení se liší od posledního záznamu v Historii</source>
        <translation>The device settings differ from the last record in the History</translation>
    </message>
    <message>
        <location filename="../../plugins/kq31/plugin/kq_31status.cpp" line="+72"/>
        <location line="+83"/>
        <source>Neaktivní</source>
        <translation>Inactive</translation>
    </message>
    <message>
        <location line="-83"/>
        <location line="+86"/>
        <source>Aktivní</source>
        <translation>Active</translation>
    </message>
    <message>
        <location filename="../../plugins/kq31/plugin/kq_31actions.cpp" line="-15"/>
        <source>Současně s vynulováním čítače budou uložena i změněná data.
Pokračovat?</source>
        <translation>Resetting the counter also saves the changed data.
Continue?</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Současně s vymazáním historie čítače budou uložena i změněná data.
Pokračovat?</source>
        <translation>Clearing the counter history also saves the changed data.
Continue?</translation>
    </message>
    <message>
        <location filename="../../plugins/kq31/plugin/kq_31language.cpp" line="-21"/>
        <location filename="../../plugins/kq31/plugin/kq_31startchecks.cpp" line="-17"/>
        <source>Otázka</source>
        <translation>Question</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Chcete změnit jazyk komunikátoru?</source>
        <translation>Do you want to change the communicator&apos;s language?</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Nastavení bude změněno do výchozích hodnot v daném jazyce.</source>
        <translation>The settings will be reset to the defaults of that language.</translation>
    </message>
    <message>
        <location filename="../../plugins/kq31/plugin/kq_31startchecks.cpp" line="+1"/>
        <source>Čas v zařízení se liší o více než dvě minuty proti času PC.
Synchronizovat čas podle PC?</source>
        <translation>The device clock differs from the computer&apos;s by more than two minutes.
Set it from the computer?</translation>
    </message>
    <message>
        <location filename="../../plugins/kq31/plugin/kq_31loadsave.cpp" line="-128"/>
        <location filename="../../plugins/kq31/plugin/kq_31startchecks.cpp" line="+14"/>
        <source>Informace</source>
        <translation>Information</translation>
    </message>
    <message>
        <location filename="../../plugins/kq31/plugin/kq_31startchecks.cpp" line="+0"/>
        <source>SMS s heslem odeslána na servisní čísla.</source>
        <translation>The SMS with the password was sent to the service numbers.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>SMS s heslem se nepodařilo odeslat.</source>
        <translation>The SMS with the password could not be sent.</translation>
    </message>
    <message>
        <location filename="../../plugins/kq31/plugin/kq_31status.cpp" line="-102"/>
        <source>Ano</source>
        <translation>Yes</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Ne</source>
        <translation>No</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>[°C]</source>
        <translation>[°C]</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Zapnuto</source>
        <translation>On</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Vypnuto</source>
        <translation>Off</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Stav: </source>
        <translation>State: </translation>
    </message>
    <message>
        <location filename="../../plugins/kq31/plugin/kq_31firmware.cpp" line="+2"/>
        <location line="+2"/>
        <location filename="../../plugins/kq31/plugin/kq_31language.cpp" line="+19"/>
        <source>Nahrávání firmware selhalo!</source>
        <translation>Firmware upload failed!</translation>
    </message>
    <message>
        <location line="-1"/>
        <source>Spojení se zařízením bylo ukončeno. Znovu se připojíte volbou Online.</source>
        <translation>The connection to the device was closed. Connect again with Online.</translation>
    </message>
    <message>
        <location filename="../../plugins/kq31/plugin/kq_31history.cpp" line="-30"/>
        <source>Uložit jako</source>
        <translation>Save as</translation>
    </message>
    <message>
        <location line="+31"/>
        <source>Historii nelze uložit do souboru %1.</source>
        <translation>The history could not be saved to the file %1.</translation>
    </message>
    <message>
        <location line="-38"/>
        <source>Formát PDF</source>
        <translation>PDF format</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>CSV (oddělený středníkem)</source>
        <translation>CSV (semicolon separated)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Webová stránka</source>
        <translation>Web page</translation>
    </message>
    <message>
        <location filename="../../plugins/kq31/plugin/kq_31firmware.cpp" line="-36"/>
        <source>Aktualizace firmware</source>
        <translation>Firmware update</translation>
    </message>
</context>
<context>
    <name>moduleKQ_31::LocalConnector</name>
    <message>
        <location filename="../../plugins/kq31/link/localconnectorfirmware.cpp" line="+59"/>
        <source>Aktualizace firmware</source>
        <translation>Firmware update</translation>
    </message>
    <message>
        <location filename="../../plugins/kq31/link/localconnectorslots.cpp" line="+84"/>
        <source>IN1</source>
        <translation>IN1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>IN2</source>
        <translation>IN2</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>REL1</source>
        <translation>REL1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>REL2</source>
        <translation>REL2</translation>
    </message>
    <message>
        <location filename="../../plugins/kq31/link/localconnectortexts.cpp" line="+104"/>
        <location line="+3"/>
        <location line="+26"/>
        <source>-</source>
        <translation>-</translation>
    </message>
    <message>
        <location line="-25"/>
        <source>.</source>
        <translation>.</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Termostat topí na úspornou teplotu</source>
        <translation>Thermostat heating to economy temperature</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Termostat topí na komfortní teplotu</source>
        <translation>Thermostat heating to comfort temperature</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Teplotní čidlo není připojeno</source>
        <translation>Temperature sensor not connected</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Termostat není aktivován</source>
        <translation>Thermostat not activated</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Teplota: </source>
        <translation>Temperature: </translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Nastavená teplota: </source>
        <translation>Set temperature: </translation>
    </message>
    <message>
        <location line="+5"/>
        <source> [</source>
        <translation> [</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>]</source>
        <translation>]</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Měřič spotřeby</source>
        <translation>Consumption meter</translation>
    </message>
    <message>
        <location line="+0"/>
        <location line="+5"/>
        <location line="+5"/>
        <location filename="../../plugins/kq31/link/pagemappingsio.cpp" line="+63"/>
        <source>Žádná</source>
        <translation>None</translation>
    </message>
    <message>
        <location line="-5"/>
        <source>Teploměr</source>
        <translation>Thermometer</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Termostat</source>
        <translation>Thermostat</translation>
    </message>
    <message>
        <location filename="../../plugins/kq31/link/pagemappingsmeters.cpp" line="+79"/>
        <location line="+54"/>
        <source>Teplota : </source>
        <translation>Temperature : </translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Nastavená teplota : </source>
        <translation>Set temperature : </translation>
    </message>
</context>
<context>
    <name>moduleKQ_31::Outputs</name>
    <message>
        <location filename="../../plugins/kq31/pages/outputs.cpp" line="+98"/>
        <source>Zapni/Vypni</source>
        <translation>On/Off</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Impulzní</source>
        <translation>Impulse</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Pokud je výstup využit zvláštní funkcí (např. Termostat), je jeho nastavení nepřístupné. Jeho nastavení se provádí v příslušné záložce.</source>
        <translation>If an output is used by a special function (e.g. the thermostat), its settings are locked. They are set on that function&apos;s tab.</translation>
    </message>
    <message>
        <location line="+26"/>
        <location filename="../../plugins/kq31/pages/thermostat.cpp" line="+57"/>
        <source>ZAPNI</source>
        <translation>ON</translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../../plugins/kq31/pages/thermostat.cpp" line="+2"/>
        <source>VYPNI</source>
        <translation>OFF</translation>
    </message>
</context>
<context>
    <name>moduleKQ_31::ServiceSMSSettingDialog</name>
    <message>
        <location filename="../../plugins/kq31/pages/servicesmssettingdialog.cpp" line="+13"/>
        <source>Nastavení servisních SMS</source>
        <translation>Service SMS settings</translation>
    </message>
</context>
<context>
    <name>moduleKQ_31::Settings</name>
    <message>
        <location filename="../../plugins/kq31/pages/settings.cpp" line="+70"/>
        <location line="+102"/>
        <source>Ručně</source>
        <translation>Manually</translation>
    </message>
    <message>
        <location line="-101"/>
        <location line="+103"/>
        <source>Dle PC</source>
        <translation>From the PC</translation>
    </message>
    <message>
        <location line="-92"/>
        <source>Doporučujeme nepoužívat předplacenou SIM kartu. Pokud je použita vždy nastavte Hlídání kreditu SIM</source>
        <translation>We recommend not using a prepaid SIM card. If one is used, always set up the SIM credit watch</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Zobrazit</source>
        <translation>Show</translation>
    </message>
</context>
<context>
    <name>moduleKQ_31::Thermometer</name>
    <message>
        <location filename="../../plugins/kq31/pages/thermometer.cpp" line="+56"/>
        <source>Pro tuto funkci je nutné ke KQ-31-DIN připojit teploměr KQ-31T viz obrázek.</source>
        <translation>This function needs the KQ-31T thermometer connected to the KQ-31-DIN, see the picture.</translation>
    </message>
    <message>
        <location line="+32"/>
        <source>TEPLOTA MIMO MEZE</source>
        <translation>TEMPERATURE OUT OF LIMITS</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>AKTIVACE IN2</source>
        <translation>IN2 ACTIVATION</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>TEPLOTA OK</source>
        <translation>TEMPERATURE OK</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>DEAKTIVACE IN2</source>
        <translation>IN2 DEACTIVATION</translation>
    </message>
</context>
<context>
    <name>moduleKQ_31::Thermostat</name>
    <message>
        <location filename="../../plugins/kq31/pages/thermostat.cpp" line="-24"/>
        <source>Pro tuto funkci je nutné ke KQ-31-DIN připojit teploměr KQ-31T viz obrázek.</source>
        <translation>This function needs the KQ-31T thermometer connected to the KQ-31-DIN, see the picture.</translation>
    </message>
    <message>
        <location line="+22"/>
        <source>ZATOP</source>
        <translation>HEAT</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>NETOP</source>
        <translation>NOHEAT</translation>
    </message>
</context>
<context>
    <name>moduleKQ_31::Users</name>
    <message>
        <location filename="../../plugins/kq31/pages/users.cpp" line="+83"/>
        <source>Držením CTRL (+Shift) + klikáním označíte více uživatelů, kterým hromadně změníte parametry.</source>
        <translation>Hold CTRL (+Shift) and click to select several users and change their parameters at once.</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>Pozice</source>
        <translation>Position</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Telefonní číslo</source>
        <translation>Phone number</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Ovládání výstupu SMS</source>
        <translation>Output control by SMS</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Ovládání výstupu prozvoněním</source>
        <translation>Output control by ringing</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>SMS report aktivace / deaktivace</source>
        <translation>SMS report of activation / deactivation</translation>
    </message>
</context>
<context>
    <name>moduleKQ_57K::AuthorisationDialog</name>
    <message>
        <location filename="../../plugins/kq57k/remote/authorisationdialog.cpp" line="+79"/>
        <source>Autorizace</source>
        <translation>Authorisation</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Chybný kód!</source>
        <translation>Wrong code!</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Programovací heslo</source>
        <translation>Programming code</translation>
    </message>
</context>
<context>
    <name>moduleKQ_57K::Configuration</name>
    <message>
        <location filename="../../plugins/kq57k/model/configuration.cpp" line="+357"/>
        <source>Nastavení </source>
        <translation>Settings </translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Nastavení z KQ-57</source>
        <translation>Settings from KQ-57</translation>
    </message>
</context>
<context>
    <name>moduleKQ_57K::Connector</name>
    <message>
        <location filename="../../plugins/kq57k/link/connector.cpp" line="+81"/>
        <source>výstup</source>
        <translation>output</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>vstup</source>
        <translation>input</translation>
    </message>
</context>
<context>
    <name>moduleKQ_57K::Event</name>
    <message>
        <location filename="../../plugins/kq57k/events/event.cpp" line="+109"/>
        <source>žádná událost</source>
        <translation>no event</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>zapnutí výstupu SMS</source>
        <translation>output switched on by SMS</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>zapnutí výstupu prozvoněním</source>
        <translation>output switched on by a call</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>zapnutí výstupu Morvaneem</source>
        <translation>output switched on from Morvane</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>vzdálené zapnutí výstupu</source>
        <translation>output switched on remotely</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>vypnutí výstupu SMS</source>
        <translation>output switched off by SMS</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>vypnutí výstupu prozvoněním</source>
        <translation>output switched off by a call</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>časované vypnutí výstupu</source>
        <translation>timed output switch-off</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>vypnutí výstupu Morvaneem</source>
        <translation>output switched off from Morvane</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>vzdálené vypnutí výstupu</source>
        <translation>output switched off remotely</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>aktivace vstupu</source>
        <translation>input activated</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>deaktivace vstupu</source>
        <translation>input deactivated</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>spuštění</source>
        <translation>start-up</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>chyba napájení</source>
        <translation>power failure</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>obnova napájení</source>
        <translation>power restored</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>reset GSM</source>
        <translation>GSM reset</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>reset do výrobního nastavení</source>
        <translation>factory reset</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>výpadek GSM sítě</source>
        <translation>GSM network lost</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>GSM spojení obnoveno</source>
        <translation>GSM connection restored</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>programovací SMS</source>
        <translation>programming SMS</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>superSMS</source>
        <translation>superSMS</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>změna programovacího kódu</source>
        <translation>programming code changed</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>uživatel smazán</source>
        <translation>user deleted</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>dosažení limitu SMS</source>
        <translation>SMS limit reached</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>chybný pin</source>
        <translation>wrong PIN</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>chybná SMS</source>
        <translation>invalid SMS</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>kontrola kreditu</source>
        <translation>credit check</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>denní volání na servisní čísla</source>
        <translation>daily call to the service numbers</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>chyba systému</source>
        <translation>system error</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>historie GSM signálu</source>
        <translation>GSM signal history</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>historie teplot CPU</source>
        <translation>CPU temperature history</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>chyba GPRS spojení</source>
        <translation>GPRS connection error</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>změna nastavení</source>
        <translation>settings changed</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>status SMS odeslána</source>
        <translation>status SMS sent</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>změna času</source>
        <translation>time changed</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>aktualizace firmware</source>
        <translation>firmware update</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>neznámá událost</source>
        <translation>unknown event</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>počet aktivací</source>
        <translation>activations</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>telefon</source>
        <translation>phone</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>systém</source>
        <translation>system</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>vzdálený přístup</source>
        <translation>remote access</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>žádný</source>
        <translation>none</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>GSM</source>
        <translation>GSM</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>server</source>
        <translation>server</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>NTP</source>
        <translation>NTP</translation>
    </message>
    <message>
        <location line="+130"/>
        <source>původní</source>
        <translation>original</translation>
    </message>
    <message>
        <location line="+0"/>
        <location line="+56"/>
        <source>nový</source>
        <translation>new</translation>
    </message>
    <message>
        <location line="-41"/>
        <location line="+117"/>
        <source>kredit</source>
        <translation>credit</translation>
    </message>
    <message>
        <location line="-116"/>
        <source>ussd</source>
        <translation>USSD</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>ussd odpověď</source>
        <translation>USSD reply</translation>
    </message>
    <message>
        <location line="+26"/>
        <source>APN</source>
        <translation>APN</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>uživatelské jméno</source>
        <translation>user name</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>heslo</source>
        <translation>password</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>sms</source>
        <translation>SMS</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>starý</source>
        <translation>old</translation>
    </message>
    <message>
        <location line="+29"/>
        <source>minimum</source>
        <translation>minimum</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>maximum</source>
        <translation>maximum</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>průměr</source>
        <translation>average</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>automatická konfigurace</source>
        <translation>automatic configuration</translation>
    </message>
</context>
<context>
    <name>moduleKQ_57K::Events</name>
    <message>
        <location filename="../../plugins/kq57k/events/events.ui" line="+24"/>
        <source>Zvýraznit</source>
        <translation>Highlight</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Nastavení filtru</source>
        <translation>Filter settings</translation>
    </message>
    <message>
        <location filename="../../plugins/kq57k/events/events.cpp" line="+35"/>
        <location line="+106"/>
        <source>Načíst</source>
        <translation>Load</translation>
    </message>
    <message>
        <location line="-65"/>
        <source>Pomocí tlačítka Nastavení filtru lze omezit počet zobrazených událostí.</source>
        <translation>Use the Filter settings button to limit the events shown.</translation>
    </message>
</context>
<context>
    <name>moduleKQ_57K::EventsFilterDialog</name>
    <message>
        <location filename="../../plugins/kq57k/events/eventsfilterdialog.ui" line="+5"/>
        <source>Filtr</source>
        <translation>Filter</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Skupiny</source>
        <translation>Groups</translation>
    </message>
    <message>
        <location line="+2"/>
        <location line="+5"/>
        <location line="+5"/>
        <location line="+11"/>
        <source>Vše</source>
        <translation>All</translation>
    </message>
    <message>
        <location line="-21"/>
        <location line="+5"/>
        <location line="+5"/>
        <source>Invertovat</source>
        <translation>Invert</translation>
    </message>
    <message>
        <location line="-10"/>
        <location line="+5"/>
        <location line="+5"/>
        <location line="+11"/>
        <source>Nic</source>
        <translation>None</translation>
    </message>
    <message>
        <location line="-18"/>
        <source>Události</source>
        <translation>Events</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Uživatelé</source>
        <translation>Users</translation>
    </message>
    <message>
        <location line="+9"/>
        <location filename="../../plugins/kq57k/events/eventsfilterdialog.cpp" line="+293"/>
        <source>Výstupy</source>
        <translation>Outputs</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>X</source>
        <translation>X</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Y</source>
        <translation>Y</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Interval</source>
        <translation>Interval</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Od</source>
        <translation>From</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Do</source>
        <translation>To</translation>
    </message>
    <message>
        <location line="-26"/>
        <location filename="../../plugins/kq57k/events/eventsfilterdialog.cpp" line="+2"/>
        <source>Vstupy</source>
        <translation>Inputs</translation>
    </message>
    <message>
        <location filename="../../plugins/kq57k/events/eventsfilterdialog.cpp" line="+2"/>
        <source>Obecné</source>
        <translation>General</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Poruchy</source>
        <translation>Failures</translation>
    </message>
</context>
<context>
    <name>moduleKQ_57K::HistoryExport</name>
    <message>
        <location filename="../../plugins/kq57k/events/historyexport.cpp" line="+142"/>
        <source>Chyba</source>
        <translation>Error</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Historii se nepodařilo uložit!</source>
        <translation>The history could not be saved!</translation>
    </message>
    <message>
        <location line="+93"/>
        <source>Uložit jako</source>
        <translation>Save as</translation>
    </message>
    <message>
        <location line="-86"/>
        <source>Formát PDF</source>
        <translation>PDF document</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>CSV (oddělený středníkem)</source>
        <translation>CSV (semicolon separated)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Webová stránka</source>
        <translation>Web page</translation>
    </message>
</context>
<context>
    <name>moduleKQ_57K::Informations</name>
    <message>
        <location filename="../../plugins/kq57k/pages/informations.cpp" line="+67"/>
        <location line="+54"/>
        <source>Informace o instalaci</source>
        <translation>Installation information</translation>
    </message>
    <message>
        <location line="-34"/>
        <source>Kopírovat zkopíruje do schránky (= CTRL+C) registrační kód. Počítadla SMS vynulujete tlačítkem křížek.</source>
        <translation>Copy puts the registration code on the clipboard (= CTRL+C). Reset the SMS counters with the cross button.</translation>
    </message>
</context>
<context>
    <name>moduleKQ_57K::Inputs</name>
    <message>
        <location filename="../../plugins/kq57k/pages/inputs.cpp" line="+67"/>
        <source>Pro více možnosti nastavování stiskněte tlačítko Rozšířené.</source>
        <translation>For more settings press the Advanced button.</translation>
    </message>
</context>
<context>
    <name>moduleKQ_57K::KQ_57K</name>
    <message>
        <location filename="../../plugins/kq57k/plugin/kq_57k.cpp" line="+251"/>
        <location line="+304"/>
        <location line="+16"/>
        <location line="+5"/>
        <location line="+68"/>
        <location filename="../../plugins/kq57k/plugin/kq_57kfirmware.cpp" line="+103"/>
        <location line="+54"/>
        <location filename="../../plugins/kq57k/plugin/kq_57kflow.cpp" line="+155"/>
        <location line="+313"/>
        <source>Chyba</source>
        <translation>Error</translation>
    </message>
    <message>
        <location line="-393"/>
        <source>Chyba konfigurace!</source>
        <translation>Configuration error!</translation>
    </message>
    <message>
        <location line="+320"/>
        <source>Zařízení neodpovídá!</source>
        <translation>The device does not respond!</translation>
    </message>
    <message>
        <location line="-48"/>
        <location filename="../../plugins/kq57k/plugin/kq_57kflow.cpp" line="-112"/>
        <location line="+12"/>
        <location line="+212"/>
        <source>Varování</source>
        <translation>Warning</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Nalezen nepodporovaný firmware, aktualizovat?</source>
        <translation>Unsupported firmware found. Update it?</translation>
    </message>
    <message>
        <location line="+32"/>
        <source>Chyba autorizace!</source>
        <translation>Authorisation error!</translation>
    </message>
    <message>
        <location line="+22"/>
        <source>Bylo nalezeno jiné zařízení, ne %1. Spojení s ním nebylo navázáno: zůstáváte offline a úpravy zůstávají zachovány pro zařízení %1.</source>
        <translation>Another unit was found, not %1. No connection was made with it: you stay offline, and the edits are kept for unit %1.</translation>
    </message>
    <message>
        <location line="+67"/>
        <source>Chyba komunikace se zařízením!</source>
        <translation>Communication error with the device!</translation>
    </message>
    <message>
        <location filename="../../plugins/kq57k/plugin/kq_57kflow.cpp" line="-508"/>
        <location line="+522"/>
        <source>Načítání nastavení</source>
        <translation>Loading settings</translation>
    </message>
    <message>
        <location line="-439"/>
        <source>Chyba načítání konfigurace!</source>
        <translation>Error loading the configuration!</translation>
    </message>
    <message>
        <location line="+47"/>
        <source>Konfiguraci se nepodařilo načíst ze zařízení, proto ji nelze uložit. Načtěte ji znovu.</source>
        <translation>The configuration could not be read from the device, so it cannot be saved. Load it again.</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Konfiguraci se nepodařilo načíst ze zařízení. Stránky ukazují konfiguraci uloženou v databázi %1.</source>
        <translation>The configuration could not be read from the device. The pages show the configuration stored in the database on %1.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Konfiguraci se nepodařilo načíst ze zařízení. Stránky ukazují konfiguraci uloženou v databázi.</source>
        <translation>The configuration could not be read from the device. The pages show the configuration stored in the database.</translation>
    </message>
    <message>
        <location line="+100"/>
        <location filename="../../plugins/kq57k/plugin/kq_57klanguage.cpp" line="+20"/>
        <source>Otázka</source>
        <translation>Question</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Čas v zařízení se liší o více než dvě minuty proti času PC.
Synchronizovat čas podle PC?</source>
        <translation>The device clock differs from the computer&apos;s by more than two minutes.
Set it from the computer?</translation>
    </message>
    <message>
        <location line="+49"/>
        <source>Nelze provést uložení. Upravte prosím zvýrazněné položky</source>
        <translation>Cannot save. Please correct the highlighted items</translation>
    </message>
    <message>
        <location line="+27"/>
        <source>Ukládání konfigurace</source>
        <translation>Saving configuration</translation>
    </message>
    <message>
        <location filename="../../plugins/kq57k/plugin/kq_57kremote.cpp" line="+47"/>
        <source>Nepodařilo se zjistit, zda zařízení konfiguraci přijalo. Databáze nebyla změněna. Po novém připojení zkontrolujte nastavení zařízení.</source>
        <translation>Could not find out whether the device took the configuration. The database was not changed. Check the device&apos;s settings after connecting again.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Texty SMS v jazyce programu se nepodařilo zapsat do zařízení. Zůstávají označené jako změny k uložení.</source>
        <translation>The SMS texts in the program&apos;s language could not be written into the unit. They stay marked as changes to be saved.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Chyba ukládání konfigurace!</source>
        <translation>Error saving the configuration!</translation>
    </message>
    <message>
        <source>Nepodařilo se zjistit, zda zařízení konfiguraci přijalo: spojení se během ukládání přerušilo. V databázi zůstal předchozí záznam. Po novém připojení zkontrolujte nastavení zařízení.</source>
        <translation type="vanished">Could not find out whether the device took the configuration: the connection broke off during the save. The database keeps its previous record. Check the device&apos;s settings after connecting again.</translation>
    </message>
    <message>
        <location filename="../../plugins/kq57k/plugin/kq_57kflow.cpp" line="-200"/>
        <source>Zařízení není připojeno: nastavení bylo uloženo jen do databáze, do zařízení zapsáno nebylo.</source>
        <translation>The device is not connected: the settings were saved to the database only, not written to the device.</translation>
    </message>
    <message>
        <location line="+260"/>
        <location line="+47"/>
        <source>Informace</source>
        <translation>Information</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Nastavení zařízení se liší od posledního záznamu v Historii</source>
        <translation>The device settings differ from the last record in the History</translation>
    </message>
    <message>
        <location line="+76"/>
        <source>Chyba importu!</source>
        <translation>Import error!</translation>
    </message>
    <message>
        <location filename="../../plugins/kq57k/plugin/kq_57kstatus.cpp" line="+166"/>
        <source>Neaktivní</source>
        <translation>Inactive</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Aktivní</source>
        <translation>Active</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Vypnut</source>
        <translation>Off</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Zapnut</source>
        <translation>On</translation>
    </message>
    <message>
        <location filename="../../plugins/kq57k/plugin/kq_57kfirmware.cpp" line="-54"/>
        <location line="+54"/>
        <source>Aktualizace firmware selhala!</source>
        <translation>Firmware update failed!</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Spojení se zařízením bylo ukončeno.</source>
        <translation>The connection to the device was closed.</translation>
    </message>
    <message>
        <location line="-51"/>
        <source>Aktualizace firmware</source>
        <translation>Firmware update</translation>
    </message>
    <message>
        <location filename="../../plugins/kq57k/plugin/kq_57klanguage.cpp" line="+0"/>
        <source>Chcete změnit jazyk komunikátoru?</source>
        <translation>Do you want to change the communicator&apos;s language?</translation>
    </message>
    <message>
        <location filename="../../plugins/kq57k/plugin/kq_57kevents.cpp" line="+39"/>
        <source>Načítání událostí</source>
        <translation>Loading events</translation>
    </message>
</context>
<context>
    <name>moduleKQ_57K::LocalConnector</name>
    <message>
        <location filename="../../plugins/kq57k/link/localconnectorsearch.cpp" line="+292"/>
        <source>Restartování zařízení</source>
        <translation>Restarting the device</translation>
    </message>
    <message>
        <location filename="../../plugins/kq57k/link/localconnectorstatus.cpp" line="+230"/>
        <source>Ukládání konfigurace</source>
        <translation>Saving configuration</translation>
    </message>
</context>
<context>
    <name>moduleKQ_57K::Outputs</name>
    <message>
        <location filename="../../plugins/kq57k/pages/outputs.cpp" line="+103"/>
        <source>Zapni/vypni</source>
        <translation>On/off</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Impulz</source>
        <translation>Pulse</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Pro více možností nastavování stiskněte tlačítko Rozšířené.</source>
        <translation>For more settings press the Advanced button.</translation>
    </message>
</context>
<context>
    <name>moduleKQ_57K::RemoteConnector</name>
    <message>
        <location filename="../../plugins/kq57k/remote/remoteconnector.cpp" line="+175"/>
        <source>Připojování k zařízení</source>
        <translation>Connecting to the device</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Čekání na odpověď zařízení</source>
        <translation>Waiting for the device to answer</translation>
    </message>
    <message>
        <location filename="../../plugins/kq57k/remote/remoteconnectorconfig.cpp" line="+129"/>
        <location line="+161"/>
        <source>Stahování nastavení</source>
        <translation>Downloading the settings</translation>
    </message>
    <message>
        <location line="+163"/>
        <source>Chyba</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Chyba stahování konfigurace!</source>
        <translation type="vanished">Configuration download failed!</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Chyba stahování událostí!</source>
        <translation>Error downloading events!</translation>
    </message>
</context>
<context>
    <name>moduleKQ_57K::Settings</name>
    <message>
        <location filename="../../plugins/kq57k/pages/settings.ui" line="+14"/>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <location line="+50"/>
        <source>Možnosti</source>
        <translation>Options</translation>
    </message>
    <message>
        <location line="+33"/>
        <location line="+531"/>
        <location line="+41"/>
        <location filename="../../plugins/kq57k/pages/settings.cpp" line="+210"/>
        <source>Zobrazit</source>
        <translation>Show</translation>
    </message>
    <message>
        <location line="-565"/>
        <source>Programovací kód:</source>
        <translation>Programming code:</translation>
    </message>
    <message>
        <location line="+34"/>
        <source>1. servisní číslo:</source>
        <translation>1st service number:</translation>
    </message>
    <message>
        <location line="+34"/>
        <source>2. servisní číslo:</source>
        <translation>2nd service number:</translation>
    </message>
    <message>
        <location line="+34"/>
        <source>Příkaz pro zjištění stavu:</source>
        <translation>Status query command:</translation>
    </message>
    <message>
        <location line="+22"/>
        <source>Přeposílat nesrozumitelné SMS na servisní čísla</source>
        <translation>Forward unintelligible SMS to the service numbers</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Zavolat každých 24 hodin na servisní čísla</source>
        <translation>Call the service numbers every 24 hours</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Posílat kopie odeslaných SMS na servisní čísla</source>
        <translation>Send copies of sent SMS to the service numbers</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Odeslat max. 10 SMS za patnáct minut</source>
        <translation>Send at most 10 SMS in fifteen minutes</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Odeslat stavovou SMS jako odpověď na ovládání prozvoněním</source>
        <translation>Send a status SMS in reply to control by ringing</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Potvrzovat ovládání relé SMS odpovědí OK</source>
        <translation>Confirm relay control with an OK SMS reply</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>Typ komunikace</source>
        <translation>Communication type</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>Žádná</source>
        <translation>None</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Vzdálená</source>
        <translation>Remote</translation>
    </message>
    <message>
        <location line="+10"/>
        <location filename="../../plugins/kq57k/pages/settings.cpp" line="-2"/>
        <source>MyQUORVALEN</source>
        <translation>MyQUORVALEN</translation>
    </message>
    <message>
        <location line="+40"/>
        <source>Čas</source>
        <translation>Time</translation>
    </message>
    <message>
        <location line="+33"/>
        <source>Čas zařízení:</source>
        <translation>Device time:</translation>
    </message>
    <message>
        <location line="+28"/>
        <location filename="../../plugins/kq57k/pages/settings.cpp" line="-115"/>
        <source>Ručně</source>
        <translation>By hand</translation>
    </message>
    <message>
        <location line="+5"/>
        <location filename="../../plugins/kq57k/pages/settings.cpp" line="+0"/>
        <source>Z GSM sítě</source>
        <translation>From the GSM network</translation>
    </message>
    <message>
        <location line="+5"/>
        <location filename="../../plugins/kq57k/pages/settings.cpp" line="+0"/>
        <source>Dle PC</source>
        <translation>From the computer</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Seřizování času:</source>
        <translation>Time setting:</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>PushButton</source>
        <translation>PushButton</translation>
    </message>
    <message>
        <location line="+22"/>
        <source>dst</source>
        <translation>dst</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>GSM</source>
        <translation>GSM</translation>
    </message>
    <message>
        <location line="+36"/>
        <source>APN:</source>
        <translation>APN:</translation>
    </message>
    <message>
        <location line="+37"/>
        <source>Uživatel:</source>
        <translation>User:</translation>
    </message>
    <message>
        <location line="+44"/>
        <source>Heslo:</source>
        <translation>Password:</translation>
    </message>
    <message>
        <location line="+41"/>
        <source>Pin kód:</source>
        <translation>PIN code:</translation>
    </message>
    <message>
        <location line="+38"/>
        <source>Hlídání kreditu</source>
        <translation>Credit monitoring</translation>
    </message>
    <message>
        <location line="+33"/>
        <source>Příkaz:</source>
        <translation>Command:</translation>
    </message>
    <message>
        <location line="+40"/>
        <source>Pozice:</source>
        <translation>Position:</translation>
    </message>
    <message>
        <location line="+37"/>
        <source>Perioda:</source>
        <translation>Period:</translation>
    </message>
    <message>
        <location line="+37"/>
        <source>Spodní hranice:</source>
        <translation>Lower limit:</translation>
    </message>
    <message>
        <location filename="../../plugins/kq57k/pages/settings.cpp" line="-17"/>
        <source>Nikdy nenechávejte programovací heslo v původní podobě (%1).</source>
        <translation>Never leave the programming code at its factory value (%1).</translation>
    </message>
</context>
<context>
    <name>moduleKQ_57K::Texts</name>
    <message>
        <location filename="../../plugins/kq57k/pages/texts.cpp" line="+38"/>
        <source>PROGRAMOVANI OK</source>
        <translation>PROGRAM OK</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>PROGRAMOVANI CHYBA</source>
        <translation>PROGRAM ERROR</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>SPUSTENI</source>
        <translation>POWER ON</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>VYPADEK NAPAJENI</source>
        <translation>POWER FAIL</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>NAPAJENI OBNOVENO</source>
        <translation>POWER RECOVERY</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>GSM OBNOVENO</source>
        <translation>GSM RECOVERED</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>LIMIT DOSAZEN</source>
        <translation>DIALING LIMIT WAS REACHED</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>STAV:</source>
        <translation>STATUS:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>CHYBA</source>
        <translation>ERROR</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Každý text je editovatelný v poli Hodnota. Maximální délka je 30 znaků.</source>
        <translation>Every text can be edited in the Value field. The maximum length is 30 characters.</translation>
    </message>
</context>
<context>
    <name>moduleKQ_57K::Users</name>
    <message>
        <location filename="../../plugins/kq57k/pages/users.cpp" line="+99"/>
        <source>Kliknutím na název sloupce seznam podle něj seřadíte. Držením CTRL (+Shift) + klikáním označíte více uživatelů, kterým hromadně změníte parametry.</source>
        <translation>Click a column title to sort the list by it. Hold CTRL (+Shift) and click to select several users and change their parameters at once.</translation>
    </message>
    <message>
        <location line="+35"/>
        <source>Report aktivace</source>
        <translation>Activation report</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Report deaktivace</source>
        <translation>Deactivation report</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Ovládání výstupu SMS</source>
        <translation>Output control by SMS</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Ovládání prozvoněním</source>
        <translation>Control by ringing</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Limit ovládání</source>
        <translation>Control limit</translation>
    </message>
</context>
<context>
    <name>value</name>
    <message>
        <location filename="../kq31/KQ31.description-texts.cpp" line="-254"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="-169"/>
        <source>Uživatelé</source>
        <translation>Users</translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="+2"/>
        <source>Pozice</source>
        <translation>Position</translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="+4"/>
        <source>Telefonní číslo</source>
        <translation>Phone number</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>SMS REL1</source>
        <translation>SMS REL1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>SMS REL2</source>
        <translation>SMS REL2</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Prozvonění REL1</source>
        <translation>Ring REL1</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Prozvonění REL2</source>
        <translation>Ring REL2</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Aktivace IN1</source>
        <translation>Activation IN1</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Aktivace IN2</source>
        <translation>Activation IN2</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Prozvonit při SMS reportu</source>
        <translation>Ring with SMS report</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Automatická SMS</source>
        <translation>Automatic SMS</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Servisní SMS</source>
        <translation>Service SMS</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Nastavení servisních SMS</source>
        <translation>Service SMS settings</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Výpadek napájení 230V</source>
        <translation>230V power failure</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Zpozdit o 30 minut</source>
        <translation>Delay by 30 minutes</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Nízký stav záložního akumulátoru</source>
        <translation>Low backup battery</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Porucha teplotního čidla</source>
        <translation>Temperature sensor fault</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Překročení horní meze teploty</source>
        <translation>Upper temperature limit exceeded</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Překročení dolní meze teploty</source>
        <translation>Lower temperature limit exceeded</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Přeposlat nesrozumitelné SMS</source>
        <translation>Forward unrecognised SMS</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Upozornění na nízký kredit na SIM</source>
        <translation>Low SIM credit warning</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Překročení denního limitu SMS</source>
        <translation>Daily SMS limit exceeded</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="+13"/>
        <source>Vstupy</source>
        <translation>Inputs</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Zvláštní funkce</source>
        <translation>Special function</translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="+85"/>
        <source>Žádná</source>
        <translation>None</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="-83"/>
        <source>SMS report o aktivaci</source>
        <translation>SMS report on activation</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>AKTIVACE IN1</source>
        <translation>ACTIVATION IN1</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>AKTIVACE IN2</source>
        <translation>ACTIVATION IN2</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="+2"/>
        <source>SMS report o deaktivaci</source>
        <translation>SMS report on deactivation</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>DEAKTIVACE IN1</source>
        <translation>DEACTIVATION IN1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>DEAKTIVACE IN2</source>
        <translation>DEACTIVATION IN2</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="+7"/>
        <source>Zpoždění aktivace</source>
        <translation>Activation delay</translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="-3"/>
        <source>Aktuální stav</source>
        <translation>Current state</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Inverze vstupu</source>
        <translation>Input inversion</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Aktivace vstupu sepne REL1</source>
        <translation>Input activation switches REL1</translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="+11"/>
        <source>Výstupy</source>
        <translation>Outputs</translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="+7"/>
        <source>SMS příkaz pro zapnutí</source>
        <translation>SMS command to switch on</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>ZAPNI1</source>
        <translation>ON1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>ZAPNI2</source>
        <translation>ON2</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="+2"/>
        <source>SMS příkaz pro vypnutí</source>
        <translation>SMS command to switch off</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>VYPNI1</source>
        <translation>OFF1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>VYPNI2</source>
        <translation>OFF2</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Způsob spínání</source>
        <translation>Switching mode</translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="+2"/>
        <source>Doba sepnutí [hh:mm:ss]</source>
        <translation>On time [hh:mm:ss]</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>SMS report o zapnutí</source>
        <translation>Switch-on SMS report</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>RELE1 ZAPNUTO</source>
        <translation>RELAY1 ON</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>RELE2 ZAPNUTO</source>
        <translation>RELAY2 ON</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>SMS report o vypnutí</source>
        <translation>Switch-off SMS report</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>RELE1 VYPNUTO</source>
        <translation>RELAY1 OFF</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>RELE2 VYPNUTO</source>
        <translation>RELAY2 OFF</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="+8"/>
        <source>Test</source>
        <translation>Test</translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="-40"/>
        <source>Poznámka</source>
        <translation>Note</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Teploměr</source>
        <translation>Thermometer</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Nastavení hlídání teploty</source>
        <translation>Temperature watch settings</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Aktivovat režim Hlídání teploty</source>
        <translation>Activate temperature watch mode</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Horní teplotní mez (ATH) [°C]</source>
        <translation>Upper temperature limit (ATH) [°C]</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Dolní teplotní mez (ATL) [°C]</source>
        <translation>Lower temperature limit (ATL) [°C]</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>SMS report při teplotě mimo nastavené meze</source>
        <translation>SMS report when the temperature is outside the limits</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>SMS report při návratu teploty do nastavených mezí</source>
        <translation>SMS report when the temperature returns within the limits</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Zpoždění odesílání reportů [s]</source>
        <translation>Report sending delay [s]</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>SMS reporty na servisní čísla</source>
        <translation>SMS reports to service numbers</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Překročení horní teplotní meze (ATH)</source>
        <translation>Upper temperature limit exceeded (ATH)</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Podtečení dolní teplotní meze (ATL)</source>
        <translation>Temperature below lower limit (ATL)</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Aktuální hodnota</source>
        <translation>Current value</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Teplota [°C]</source>
        <translation>Temperature [°C]</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Termostat</source>
        <translation>Thermostat</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Nastavení termostatu</source>
        <translation>Thermostat settings</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Aktivovat režim Termostat (REL1)</source>
        <translation>Activate thermostat mode (REL1)</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Komfortní teplota (TC) [°C]</source>
        <translation>Comfort temperature (TC) [°C]</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Ekonomická teplota (TE) [°C]</source>
        <translation>Economy temperature (TE) [°C]</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Hystereze [°C]</source>
        <translation>Hysteresis [°C]</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>SMS příkaz pro aktivaci komfortní teploty</source>
        <translation>SMS command for comfort temperature</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>SMS příkaz pro aktivaci ekonomické teploty</source>
        <translation>SMS command for economy temperature</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Aktuální hodnoty</source>
        <translation>Current values</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Stav termostatu</source>
        <translation>Thermostat state</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Nastavená teplota [°C]</source>
        <translation>Set temperature [°C]</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Měřič spotřeby</source>
        <translation>Consumption meter</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Nastavení měřiče spotřeby</source>
        <translation>Consumption meter settings</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Aktivovat režim Měřič spotřeby</source>
        <translation>Activate consumption meter mode</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Počet impulzů na jednotku</source>
        <translation>Pulses per unit</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Měřená jednotka</source>
        <translation>Measured unit</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>kWh</source>
        <translation>kWh</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Výchozí stav počítadla</source>
        <translation>Initial counter value</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Nastavit hodnotu počítadla</source>
        <translation>Set counter value</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>-</source>
        <translation>-</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Historie naměřených hodnot</source>
        <translation>History of measured values</translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="+154"/>
        <source>Datum</source>
        <translation>Date</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="-40"/>
        <source>Stav</source>
        <translation>Status</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Vymazat historii</source>
        <translation>Clear history</translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="-69"/>
        <source>Nastavení</source>
        <translation>Settings</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Obecné</source>
        <translation>General</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Název</source>
        <translation>Name</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>KQ-31</source>
        <translation>KQ-31</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Heslo</source>
        <translation>Password</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>8069</source>
        <translation>8069</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Heslo použít pro</source>
        <translation>Use the password for</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Použít heslo pro SMS ovládání</source>
        <translation>Use the password for SMS control</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Použít heslo pro spuštění SW</source>
        <translation>Use the password to start the software</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>PIN SIM karty</source>
        <translation>SIM card PIN</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Stav výstupů po obnově napájení</source>
        <translation>Output state after power returns</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Výstupy vypnuté</source>
        <translation>Outputs off</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Poslední známý stav</source>
        <translation>Last known state</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Aktivní automatická SMS</source>
        <translation>Automatic SMS active</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Perioda zasílání [den]</source>
        <translation>Sending period [days]</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Čas odesílání [hh:mm]</source>
        <translation>Sending time [hh:mm]</translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="+34"/>
        <source>Čas</source>
        <translation>Time</translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="+1"/>
        <source>Čas zařízení</source>
        <translation>Device time</translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="+1"/>
        <source>Seřizování času</source>
        <translation>Time synchronisation</translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="+1"/>
        <source>Nastavit</source>
        <translation>Set</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="-21"/>
        <source>Nastavení GSM</source>
        <translation>GSM settings</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Aktivovat denní limit SMS</source>
        <translation>Activate daily SMS limit</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Denní limit SMS</source>
        <translation>Daily SMS limit</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="+9"/>
        <source>Hlídání kreditu SIM</source>
        <translation>SIM credit monitoring</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Hlídat kredit na SIM kartě</source>
        <translation>Watch the SIM card credit</translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="+1"/>
        <source>Sekvence kreditu SIM</source>
        <translation>SIM credit sequence</translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="+2"/>
        <source>Kredit - pozice v textu</source>
        <translation>Credit - position in text</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Kredit - perioda [den]</source>
        <translation>Credit - period [days]</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Kredit - čas dotazu [hh:mm]</source>
        <translation>Credit - query time [hh:mm]</translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="+4"/>
        <source>Kredit - limit</source>
        <translation>Credit - limit</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Servisní SMS hlášení</source>
        <translation>Service SMS reports</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Výpadek napájení 230V:</source>
        <translation>230V power failure:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Zpozdit o 30 minut:</source>
        <translation>Delay by 30 minutes:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Nízký stav záložního akumulátoru:</source>
        <translation>Low backup battery:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Porucha teplotního čidla:</source>
        <translation>Temperature sensor fault:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Překročení horní meze teploty:</source>
        <translation>Upper temperature limit exceeded:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Překročení dolní meze teploty:</source>
        <translation>Lower temperature limit exceeded:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Upozornění na nízký kredit na SIM:</source>
        <translation>Low SIM credit warning:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Překročení denního limitu SMS:</source>
        <translation>Daily SMS limit exceeded:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Přeposlat nesrozumitelné SMS:</source>
        <translation>Forward unrecognised SMS:</translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="+45"/>
        <source>Informace</source>
        <translation>Information</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Napájení 230V</source>
        <translation>230V power</translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="+5"/>
        <source>GSM signál</source>
        <translation>GSM signal</translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="+2"/>
        <source>Registrační kód</source>
        <translation>Registration code</translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="+2"/>
        <source>Verze firmware</source>
        <translation>Firmware version</translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="+2"/>
        <source>Verze hardware</source>
        <translation>Hardware version</translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="+2"/>
        <source>Sériové číslo</source>
        <translation>Serial number</translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="+2"/>
        <source>Operátor</source>
        <translation>Operator</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="+2"/>
        <source>IMEI</source>
        <translation>IMEI</translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="+2"/>
        <source>Poslední zjištěný stav kreditu</source>
        <translation>Last known credit</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="+2"/>
        <source>Odesláno SMS</source>
        <translation>SMS sent</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Stav akumulátoru</source>
        <translation>Battery state</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Systémový čas</source>
        <translation>System time</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Aktuální teplota</source>
        <translation>Current temperature</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Aktuální stav počítadla impulsů</source>
        <translation>Current pulse counter value</translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="+4"/>
        <source>Telefonní číslo zařízení</source>
        <translation>Device phone number</translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="-27"/>
        <source>Hodnota</source>
        <translation>Value</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="+31"/>
        <source>Události</source>
        <translation>Events</translation>
    </message>
    <message>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="-164"/>
        <source>Jméno</source>
        <translation>Name</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>sms X</source>
        <translation>sms X</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>sms Y</source>
        <translation>sms Y</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>volání X</source>
        <translation>call X</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>volání Y</source>
        <translation>call Y</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>limit X</source>
        <translation>limit X</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>limit Y</source>
        <translation>limit Y</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Při odeslání SMS zavolat</source>
        <translation>Call when sending SMS</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Neaktivní</source>
        <translation>Inactive</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Zpoždění deaktivace</source>
        <translation>Deactivation delay</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Počet aktivací</source>
        <translation>Activations</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Napětí</source>
        <translation>Voltage</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>X</source>
        <translation>X</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Y</source>
        <translation>Y</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Funkce</source>
        <translation>Function</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Prozvoněním ovládá kdokoliv</source>
        <translation>Anybody controls by ringing</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>SMS ovládá kdokoliv</source>
        <translation>Anybody controls by SMS</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Vypnut</source>
        <translation>Off</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Počet sepnutí</source>
        <translation>Switchings</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>1. servisní číslo</source>
        <translation>1st service number</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>2. servisní číslo</source>
        <translation>2nd service number</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Programovací heslo</source>
        <translation>Programming code</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Status příkaz</source>
        <translation>Status command</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>STATUS</source>
        <translation>STATUS</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Přeposílat neplatné SMS příkazy na servisní čísla</source>
        <translation>Forward invalid SMS commands to the service numbers</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Zavolat každých 24 hodin na servisní čísla</source>
        <translation>Call the service numbers every 24 hours</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Posílat kopie odeslaných SMS na servisní čísla</source>
        <translation>Send copies of sent SMS to the service numbers</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Odeslat max. 10 SMS za 15 minut</source>
        <translation>Send at most 10 SMS in 15 minutes</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Stavová SMS potvrdí ovládání relé prozvoněním</source>
        <translation>A status SMS confirms relay control by ringing</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Potvrzení ovládání relé SMSkou</source>
        <translation>Confirm relay control by SMS</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>APN sítě</source>
        <translation>Network APN</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Heslo APN</source>
        <translation>APN password</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Pin SIM karty</source>
        <translation>SIM card PIN</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Uživatel APN</source>
        <translation>APN user</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Kredit - perioda</source>
        <translation>Credit - period</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Zimní/letní čas</source>
        <translation>Daylight saving time</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Vzdálená komunikace</source>
        <translation>Remote communication</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Morvane</source>
        <translation>Morvane</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>MyQUORVALEN</source>
        <translation>MyQUORVALEN</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>GPRS povoleno</source>
        <translation>GPRS enabled</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Odesílání logu na MyQUORVALEN</source>
        <translation>Send the log to MyQUORVALEN</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Texty</source>
        <translation>Texts</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Text</source>
        <translation>Text</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Nastavení proběhlo úspěšně</source>
        <translation>Settings applied</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Chyba v programovací SMS</source>
        <translation>Error in programming SMS</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Spuštění</source>
        <translation>Power on</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Výpadek napájení</source>
        <translation>Power failure</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Obnovení napájení</source>
        <translation>Power restored</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>GSM spojení obnoveno</source>
        <translation>GSM connection restored</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Limit ovládání dosažen</source>
        <translation>Control limit reached</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Ok</source>
        <translation>Ok</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Chyba</source>
        <translation>Error</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Položka</source>
        <translation>Item</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Napájecí napětí</source>
        <translation>Supply voltage</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Odesláno servisních SMS</source>
        <translation>Service SMS sent</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Kopírovat</source>
        <translation>Copy</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Filtr</source>
        <translation>Filter</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Synchronizováno</source>
        <translation>Synchronised</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Zdroj času</source>
        <translation>Time source</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Od synchronizace</source>
        <translation>Since synchronisation</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Pásmo</source>
        <translation>Zone</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Událost</source>
        <translation>Event</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Doručeno</source>
        <translation>Delivered</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Zdroj</source>
        <translation>Source</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Směr</source>
        <translation>Direction</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Podrobnosti</source>
        <translation>Details</translation>
    </message>
</context>
</TS>
