<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="cs_CZ">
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
        <location line="+166"/>
        <location line="+37"/>
        <source>Rozšířené</source>
        <translation>Advanced</translation>
    </message>
    <message>
        <location line="-170"/>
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
        <location line="+131"/>
        <location line="+37"/>
        <source>Základní</source>
        <translation>Basic</translation>
    </message>
</context>
<context>
    <name>core::Configuration</name>
    <message>
        <location filename="../../Core/configuration.cpp" line="+166"/>
        <location line="+129"/>
        <source>Databáze Morvane</source>
        <translation>Morvane database</translation>
    </message>
    <message>
        <location line="-27"/>
        <source>Soubor nelze přečíst</source>
        <translation>Cannot read the file</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Heslo databáze neodpovídá souboru %1.
Soubor byl uložen s jiným heslem, než určuje nastavení „%2“.</source>
        <translation>The database password does not fit the file %1.
The file was saved with a password other than the one the setting “%2” gives.</translation>
    </message>
    <message>
        <location line="+57"/>
        <source>Chyba</source>
        <translation>Error</translation>
    </message>
    <message>
        <location line="+6"/>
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
        <location filename="../../Core/core.cpp" line="+79"/>
        <location line="+88"/>
        <location line="+55"/>
        <location filename="../../Core/coredevicework.cpp" line="+124"/>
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
        <location line="+87"/>
        <source>Program pro dané zařízení nelze načíst</source>
        <translation>The program for this device cannot be loaded</translation>
    </message>
    <message>
        <location filename="../../Core/core.cpp" line="-142"/>
        <source>Databázi nelze otevřít</source>
        <translation>Cannot open the database</translation>
    </message>
    <message>
        <location line="+113"/>
        <location line="+20"/>
        <location filename="../../Core/coredevicework.cpp" line="-57"/>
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
        <location line="+162"/>
        <source>Vzdálené připojení</source>
        <translation>Remote connection</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Vzdálené připojení není v této verzi programu k dispozici.</source>
        <translation>Remote connection is not available in this version of the program.</translation>
    </message>
    <message>
        <location filename="../../Core/core.cpp" line="-61"/>
        <location line="+21"/>
        <source>Ukládání konfigurace</source>
        <translation>Saving the configuration</translation>
    </message>
    <message>
        <location line="-5"/>
        <source>Konfiguraci se nepodařilo uložit do databáze</source>
        <translation>Could not save the configuration to the database</translation>
    </message>
    <message>
        <location line="+26"/>
        <source>Import nahradí současnou konfiguraci. Pokračovat?</source>
        <translation>The import will replace the current configuration. Continue?</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Vybrané nastavení neodpovídá stávajícímu typu zařízení!</source>
        <translation>The selected settings do not match the current device type!</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Soubor nelze přečíst</source>
        <translation>Cannot read the file</translation>
    </message>
    <message>
        <location filename="../../Core/corefirmware.cpp" line="+48"/>
        <source>Kontrola aktualizací</source>
        <translation>Update check</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Adresa serveru aktualizací není nastavena (Update/serverUrl).</source>
        <translation>The update server address is not set (Update/serverUrl).</translation>
    </message>
    <message>
        <location line="+25"/>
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
        <location line="+17"/>
        <source>Informace</source>
        <translation>Information</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Firmware zařízení je aktuální</source>
        <translation>The device firmware is up to date</translation>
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
        <location filename="../../Core/downloadmoduledialog.cpp" line="+59"/>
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
</context>
<context>
    <name>core::Downloader</name>
    <message>
        <location filename="../../Core/downloader.cpp" line="+332"/>
        <source>Kontrola aktualizací</source>
        <translation>Checking for updates</translation>
    </message>
    <message>
        <location line="+38"/>
        <source>Nalezena nová verze Morvaneu</source>
        <translation>A new version of Morvane was found</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Aktualizovat?</source>
        <translation>Update?</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Nová verze</source>
        <translation>New version</translation>
    </message>
    <message>
        <location line="+3"/>
        <location line="+43"/>
        <location line="+216"/>
        <source>Čekejte prosím</source>
        <translation>Please wait</translation>
    </message>
    <message>
        <location line="-186"/>
        <source>Stahování aktualizace</source>
        <translation>Downloading the update</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Stahování firmware</source>
        <translation>Downloading firmware</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Stahování seznamu změn</source>
        <translation>Downloading the change log</translation>
    </message>
</context>
<context>
    <name>core::Gui</name>
    <message>
        <location filename="../../Core/gui.cpp" line="+351"/>
        <source>Vzdálené připojení</source>
        <translation>Remote connection</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Vzdálené připojení není v této verzi programu k dispozici.</source>
        <translation>Remote connection is not available in this version of the program.</translation>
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
        <location filename="../../Core/mainwindow.cpp" line="+249"/>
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
        <location line="+328"/>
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
        <location line="+71"/>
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
    <name>moduleKQ_57K::LocalConnector</name>
    <message>
        <location filename="../../plugins/kq57k/localconnector.cpp" line="+575"/>
        <source>Restartování zařízení</source>
        <translation>Restarting the device</translation>
    </message>
    <message>
        <location line="+239"/>
        <source>Ukládání konfigurace</source>
        <translation>Saving configuration</translation>
    </message>
</context>
</TS>
