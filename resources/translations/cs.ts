<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="cs" sourcelanguage="cs_CZ">
<context>
    <name>AuthorisationDialog</name>
    <message>
        <location filename="../../plugins/kq31/pages/authorisationdialog.ui" line="+14"/>
        <location filename="../../plugins/kq31/pages/authorisationdialog.cpp" line="+18"/>
        <source>Autorizace</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+30"/>
        <location filename="../../plugins/kq31/pages/authorisationdialog.cpp" line="+1"/>
        <source>Chybný kód!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+26"/>
        <location filename="../../plugins/kq31/pages/authorisationdialog.cpp" line="+13"/>
        <source>Poslat heslo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../plugins/kq31/pages/authorisationdialog.cpp" line="-3"/>
        <source>Přístupové heslo</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Framework::SpinBoxDelegate</name>
    <message>
        <location filename="../../framework/spinboxdelegate.cpp" line="+33"/>
        <location line="+25"/>
        <source>Ne</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Framework::Widget</name>
    <message>
        <location filename="../../framework/widget.cpp" line="+97"/>
        <location line="+208"/>
        <location line="+37"/>
        <source>Rozšířené</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-211"/>
        <source>Přepínání vzhledu mezi zjednodušeným a plným zobrazením parametrů</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Uložit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Zrušit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+172"/>
        <location line="+37"/>
        <source>Základní</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>core::Configuration</name>
    <message>
        <location filename="../../Core/configuration.cpp" line="+183"/>
        <location line="+172"/>
        <source>Databáze Morvane</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-33"/>
        <source>Soubor nelze přečíst</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Heslo databáze neodpovídá souboru %1.
Soubor byl uložen s jiným heslem, než určuje nastavení „%2“.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+62"/>
        <location line="+6"/>
        <source>Chyba</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Otázka</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Chybný databázový soubor, chcete jej smazat?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Pokud odpovíte NE, budete vyzváni k zadání názvu nové databáze.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-15"/>
        <source>Databázi %1 nelze přečíst: byla uložena s jiným heslem, nebo je poškozená. Uložení ji nepřepíše, soubor zůstane beze změny.
Uložte konfiguraci do jiného souboru.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Uložit jako</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Storno</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>core::ConfigurationSaveQuery</name>
    <message>
        <location filename="../../Core/configurationsavequery.cpp" line="+18"/>
        <location line="+41"/>
        <source>Byly provedeny změny</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-34"/>
        <source>Nelze provést uložení. Upravte prosím zvýrazněné položky</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Byly provedeny změny v nastavení</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Databáze není uložena</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Zapsat změny</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Akce bude pokračovat, jakmile budou změny uloženy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Ignorovat</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Akce bude pokračovat, změny se nezapíší</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Storno</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Akce bude přerušena</source>
        <translation type="unfinished"></translation>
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
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../Core/corepluginscan.cpp" line="-105"/>
        <source>Nebyly nalezeny podpůrné části programu!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Načítání zařízení</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../Core/coredevicework.cpp" line="-89"/>
        <location filename="../../Core/corepluginscan.cpp" line="+87"/>
        <source>Program pro dané zařízení nelze načíst</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../Core/core.cpp" line="-269"/>
        <source>Databázi nelze otevřít</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+176"/>
        <source>Zařízení konfiguraci přijalo, ale do databáze %1 ji nebylo možné uložit. Databáze obsahuje předchozí záznam.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+48"/>
        <location line="+29"/>
        <location line="+10"/>
        <location filename="../../Core/coredevicework.cpp" line="+32"/>
        <source>Varování</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../Core/coredevicework.cpp" line="+0"/>
        <source>Zařízení není vzdáleně dostupné!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+57"/>
        <source>Se zařízením se nelze spojit!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+100"/>
        <source>Vzdálené připojení</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Vzdálené připojení není nastaveno. Chybí nastavení:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+112"/>
        <source>Připojování k zařízení</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../Core/core.cpp" line="-158"/>
        <location line="+8"/>
        <source>Ukládání konfigurace</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+66"/>
        <source>Konfiguraci se nepodařilo uložit do databáze</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+46"/>
        <source>Import nahradí současnou konfiguraci. Pokračovat?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+29"/>
        <location line="+10"/>
        <source>Vybrané nastavení neodpovídá stávajícímu typu zařízení!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-17"/>
        <location line="+23"/>
        <source>Soubor nelze přečíst</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../Core/corefirmware.cpp" line="+49"/>
        <source>Kontrola aktualizací</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Adresa serveru aktualizací není nastavena (Update/serverUrl).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+41"/>
        <source>Aktualizovat</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Aktualizovat na</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Nalezen nepodporovaný firmware</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Otázka</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Firmware</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>bude aktualizován</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>bude aktualizován na</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+16"/>
        <source>Informace</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Firmware zařízení je aktuální</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>core::DownloadDialog</name>
    <message>
        <location filename="../../Core/downloaddialog.cpp" line="+69"/>
        <source>Stáhnout a aktualizovat</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Odložit aktualizaci</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>core::DownloadModuleDialog</name>
    <message>
        <location line="-17"/>
        <location filename="../../Core/downloadmoduledialog.cpp" line="+65"/>
        <source>Přehled změn:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../Core/downloadmoduledialog.cpp" line="-9"/>
        <source>Program ke stažení</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+22"/>
        <source>Stáhnout a aktualizovat</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Aktualizovat později</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Automatická kontrola aktualizací</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+38"/>
        <source>%1 + firmware %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>core::Downloader</name>
    <message>
        <location filename="../../Core/downloader.cpp" line="+325"/>
        <source>Kontrola aktualizací</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+36"/>
        <source>Nalezena nová verze Morvaneu</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Aktualizovat?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Nová verze</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <location line="+43"/>
        <location filename="../../Core/downloaderfetch.cpp" line="+273"/>
        <source>Čekejte prosím</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../Core/downloaderfetch.cpp" line="-191"/>
        <source>Stahování aktualizace</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Stahování firmware</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Stahování seznamu změn</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../Core/downloader.cpp" line="-51"/>
        <source>Stáhne se instalační program %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Stáhne se soubor %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+108"/>
        <source>Aktualizace byla nainstalována:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../../Core/downloaderfetch.cpp" line="-25"/>
        <source>zásuvný modul %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../../Core/downloaderfetch.cpp" line="+14"/>
        <source>firmware %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Aktualizace</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../Core/downloaderfetch.cpp" line="-14"/>
        <source>program %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../Core/downloader.cpp" line="-7"/>
        <source>Tyto aktualizace se nepodařilo nainstalovat:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>U nich se nic nezměnilo, zůstávají dosavadní verze.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>core::ImportSaveDialog</name>
    <message>
        <location filename="../../Core/importsavedialog.cpp" line="+16"/>
        <location line="+17"/>
        <source>Byly provedeny změny</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-15"/>
        <source>Uložit do zařízení</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Uložit do databáze a zařízení</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Storno</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>core::InitialDialog</name>
    <message>
        <location filename="../../Core/initialdialog.cpp" line="+228"/>
        <location line="+129"/>
        <source>Nebylo nalezeno žádné podporované zařízení</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-128"/>
        <source>Načíst znovu</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Zpět</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Při spuštění SW automaticky otevřít připojené zařízení</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+32"/>
        <location line="+5"/>
        <location line="+308"/>
        <location line="+2"/>
        <source>Otevřít</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-313"/>
        <location line="+312"/>
        <source>Vytvořit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-172"/>
        <location line="+182"/>
        <source>Vyberte typ zařízení:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-24"/>
        <source>Spojit se lokálně</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Spojit se se zařízením připojeným kabelem</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Spojit se dálkově</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Připojení prostřednictvím vzdáleného přistupu</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Offline nastavení</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Nastavení bez připojeného zařízení</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Konec</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Ukončení programu</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>core::InstalationInfoDialog</name>
    <message>
        <location filename="../../Core/instalationinfodialog.cpp" line="+131"/>
        <source>Informace o instalaci</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Montážní firma</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+4"/>
        <source>Jméno</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-3"/>
        <location line="+4"/>
        <source>Telefon</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-3"/>
        <location line="+4"/>
        <source>Email</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-3"/>
        <source>Zákazník</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Instalace</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Umístění</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Poznámka</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>core::MainWindow</name>
    <message>
        <location filename="../../Core/mainwindow.cpp" line="+251"/>
        <source>Morvane</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Otevřít nastavení</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Načti</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Konec</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+1"/>
        <source>Online</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>O programu</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Uložit nastavení</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>U&amp;ložit nastavení jako</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Resetovat do výrobního nastavení</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Konec</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Import</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Aktualizovat firmware</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Automatické aktualizace</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Internet</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Zobrazovat bublinovou nápovědu</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>E&amp;xport událostí</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Výchozí vzhled</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Informace o instalaci</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Export</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Při spuštění SW automaticky otevřít připojené zařízení</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Soubor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&amp;Zařízení</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Aktuální</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Historie</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Import</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+356"/>
        <source>po USB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>vzdálený</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>offline</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+72"/>
        <source>Informace</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Změny se projeví s příštím startem aplikace</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Otázka</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Opravdu chcete resetovat nastavení zařízení?</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>core::ParamClient</name>
    <message>
        <location filename="../../Core/paramclient.cpp" line="+141"/>
        <source>Chyba</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Chyba komunikace se serverem</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>core::RemoteConnectionDialog</name>
    <message>
        <location filename="../../Core/remoteconnectiondialog.cpp" line="+93"/>
        <source>Nastavení vzdálené komunikace</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Registrační kód:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Telefonní číslo:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+25"/>
        <source>Registrační kód musí mít tvar XXXXX-XXXXX-XXXX.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Telefonní číslo musí začínat „+“ a číslicí, nebo „00“.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>hint</name>
    <message>
        <location filename="../kq31/KQ31.description-texts.cpp" line="+3"/>
        <source>Možnost zadat až 10 uživatelů s nastavením telefonních čísel, reportů a oprávněním ovládat.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="+5"/>
        <source>Pořadí v zařízení</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="+4"/>
        <source>Pole pro zadání telefonního čísla daného uživatele</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Prozvoněním se změní stav relé a hovor bude odmítnut. 
Odešle se zpět SMS o aktuálním stavu.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Po označení je na telefonní číslo odesílána
SMS o aktivaci / deaktivaci vstupu IN1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Po označení je na telefonní číslo odesílána
SMS o aktivaci / deaktivaci vstupu IN2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Upozorní uživatele krátkým prozvoněním na příchozí SMS
při aktivaci vstupu IN1(2).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Odesílání automatických SMS zpráv na servisní čísla o stavu zařízení.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Odesílání servisních SMS dle nastavení.
Obdrží heslo při požadavku na zaslání.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Výběr skupin servisních reportů</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Zobrazení aktuálního stavu vstupů. </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Nastavení vstupu / výstupu se provádí v záložce dle zvolené Zvláštní funkce.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Nastavení textů odesílaných SMS od daného vstupu.
Pokud není text vyplněn, SMS se neodesílá. </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="+15"/>
        <source>Text SMS o aktivaci daného vstupu.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="+2"/>
        <source>Text SMS o deaktivaci daného vstupu.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Zpoždění aktivace vstupu. 
Aktivace vstupu kratší než zvolený čas vstup neaktivuje.
K deaktivaci dojde vždy po 1s bez ohledu na zvolený čas.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Aktuální stav konkrétního vstupu/výstupu</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Změní logiku vstupu IN1 ze spínacího na rozpínací.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Relé REL1 kopíruje stav vstupu IN1. 
Aktivace vstupu IN1 je nadřazena vzdálenému ovládání REL1. 
Pokud je nastaven časovač u REL1 je výstup sepnut po dobu 
aktivace vstupu IN1 plus hodnota časovače.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Zobrazení aktuálního stavu výstupů. </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Text SMS pro zapnutí daného relé. </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Text SMS pro vypnutí daného relé. </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Nastavení typu reakce výstupu. Při použití funkce&quot;Impulz&quot; je možné předčasné vypnutí SMS příkazem.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Relé při ovládání zapne na nastavený čas. </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>SMS report o zapnutí.
Pokud není text vyplněn, SMS se neodesílá. </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Text SMS o sepnutí daného relé.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>SMS report o vypnutí.
Pokud není text vyplněn, SMS se neodesílá. </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Text SMS o vypnutí daného relé.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Možnost měnit stav jednotlivého výstupu</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="-6"/>
        <source>Textové pole pro vložení popisu</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Nastavení mezí a SMS reportů při připojení KQ-31T</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Překročení horní nebo dolní teplotní meze aktivuje výstupní relé REL2 a sepne vstup IN2.
Odešle se SMS všem uživatelům kteří mají označen přenos od vstupu IN2 u kterého lze 
využít funkci Zpoždění vstupu.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Lze nastavit v rozsahu -27°C až 125°C.
Horní teplotní mez musí být minimálně o 3 °C vyšší než Dolní mez.
SMS příkaz pro změnu &quot;ATH xx&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Lze nastavit v rozsahu -30°C až 122°C.
Dolní teplotní mez musí být minimálně o 3 °C nižší než Horní mez.
SMS příkaz pro změnu &quot;ATL xx&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Překročení horní nebo dolní teplotní meze odešle SMS všem uživatelům, kteří mají označen přenos.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Návrat teploty do stanovených mezí odešle SMS všem uživatelům, kteří mají označen přenos.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Zpoždění odeslání reportu o překročení teplotní meze. 
Překročení teplotní meze kratší než nastavený čas nebude reportováno.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Zapnutí odeslání SMS na servisní čísla  o překročení horní nebo dolní teplotní meze. V záložce Uživatelé je nutné zvolit požadovaným telefonním číslům volbu &quot;Servisní SMS&quot;. Zařízení posílá SMS při překročení / podtečení / návratu teploty do požadovaných mezí.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Odeslání SMS o překročení horní teplotní meze.
SMS o vrácení do správného rozsahu teplot se odesílá při poklesu o 3°C. </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Odeslání SMS o překročení dolní teplotní meze.
SMS o vrácení do správného rozsahu teplot se odesílá při vzrůstu o 3°C. </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>SMS příkaz pro zjištění aktuálního stavu:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Nastavení pro připojený termostat</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Nastavení teplot, SMS příkazů a hystereze pro funkci termostatu.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Termostat ovládá REL1 dle nastavených teplot a zvoleného režimu TC nebo TE s nastavenou hysterezí.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Lze nastavit v rozsahu
-30°C až 99°C
SMS příkaz pro změnu &quot;TC xx&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Lze nastavit v rozsahu 
-30°C až 99°C
SMS příkaz pro změnu &quot;TE xx&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Odpovídající hodnoty/stavy parametrů pro dané zařízení</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Text ovládací SMS pro sepnutí REL1.
V režimu termostat přepne na komfortní teplotu.
Může být podmíněno zadáním hesla.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Text ovládací SMS pro sepnutí REL1.
V režimu termostat přepne na ekonomickou teplotu.
Může být podmíněno zadáním hesla.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>SMS příkaz pro zjištění aktuálního stavu:
TMP</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Aktuálně zvolený režim topení a jeho nastavená hodnota.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Nastavení pro externí měřič spotřeby</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Nastavení parametrů pro měření spotřeby</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Funkce je určena pro čítání pulzů přiváděných na vstup IN2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Rozsah 1 - 10 000 impulsů na jednotku. 
Nastavte dle parametrů počítadla.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Název jednotky měřené veličiny. Např. kWh, m3 apod.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Lze nastavit souhlasný stav s přístrojovým počítadlem.
SMS příkaz pro nastavení &quot;CNT xxx.xxx&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Nastavení hodnoty počítadla</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Stav počítadla ve 23:59:59 z uvedeného data.
SMS příkaz pro zjištění:CNT</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Vynuluje veškeré údaje o stavu počítadla v historii.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="+45"/>
        <source>Nastavení rozšířených možností zařízení a SIM karty</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Obecné parametry zařízení</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Definuje název zařízení který je uváděn v SMS zprávách odesílaných ze zařízení.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Heslo pro ovládací SMS nebo spouštění SW.
Může obsahovat pouze čísla.
SMS příkaz pro změnu &quot;původní heslo PSWD nové heslo&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Pokud je zapnuto, musí byt každý SMS příkaz uvozen heslem: HESLO/mezera/PŘÍKAZ.
Pokud je vypnuto, lze ovládat pouze z telefonních čísel uživatelů podle nastavení 
oprávnění na kartě &quot;Základní nastavení&quot;. Heslo se nezadává:    PŘÍKAZ
SMS příkaz pro zapnutí hesla &quot;xxxx PSWD ON&quot;
SMS příkaz pro vypnutí hesla &quot;xxxx PSWD OFF&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>K spuštění programu je vyžadováno Heslo.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Výchozí stav výstupů REL1 a REL2 po obnově napájení.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Aktivuje funkci posílání automatických SMS zpráv na servisní čísla o stavu zařízení v definovaném čase a periodě.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Perioda zasílání automatických zpráv.
Rozsah 1-60 dní.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Čas odeslání.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Nastavení vnitřních hodin</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Aktuální čas v zařízení</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Způsob seřizování vnitřních hodin</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Nastavení GSM komunikace</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>PIN vložené SIM karty.
Pokud je na kartě vypnut, pole nechte prázdné.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Omezení odeslaných SMS zpráv v průběhu jednoho dne.
K vynulování dojde ve 00:00 hodin nebo příkazem &quot;SMS RESET&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Nastavení parametrů pro SIM karty s kreditem. V zařízení se nedoporučuje používat předplacené SIM karty, protože zvyšují riziko selhání díky vyčerpání kreditu nebo vypršení časové platnosti kreditu.
Atuální zůstatek lze zjistit SMS příkazem &quot;STATUS&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Kontrola zůstatku kreditu na předplacených kartách.
Atuální zůstatek lze zjistit SMS příkazem &quot;STATUS&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Povel pro automatické zjištění stavu kreditu. Pro O2 *104*# T-Mobile *101# a Vodafone *22#</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Pozice (pořadové číslo znaku) ve zprávě od operátora, na které začíná číselný údaj o zůstatku kreditu</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Perioda zjišťování kreditu. 
Rozsah 1- 14 dní.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Nastavení času, kdy dojde k dotazu na stav kreditu</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Možnost nastavit spodní limit pro automatické zjišťování kreditu na předplacené SIM kartě v Kč. Je-li zjištěný kredit pod tímto limitem, odešle systém informační SMS na servisní čísla</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Odesílání SMS o výpadku napájení 230V.
Výpadky kratší než 30 sekund se neposílají.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Zpozdí odeslání SMS o výpadku napájení 230V o 30 minut.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Odeslání SMS o nízké úrovni napětí záložního akumulátoru.
K vyhlášení dojde při poklesu pod 25% kapacity akumulátoru.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Odesílání SMS o poruše teplotního čidla - termostatu.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Odeslání SMS o překročení horní teplotní meze.
SMS o vrácení do správného rozsahu teplot se odesílá při poklesu o 3°C.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Odeslání SMS o poklesu aktuálního kreditu pod nastavený minimální zůstatek.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Odeslání SMS o překročení nastaveného denního limitu odeslaných SMS.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Přeposílat neplatné SMS příkazy na servisní čísla</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Detailní informace k zařízení a instalaci. Informace lze rovněž získat SMS příkazem: DINFO</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Poskytovatel GSM služeb</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Stav napájecího napětí zařízení</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>V případě nízké úrovně signálu (pod 40%)
doporučujeme použít externí anténu.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Kód pro registraci zařízení</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="+86"/>
        <source>Verze firmware zařízení</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="+2"/>
        <source>Verze hardware zařízení</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Jedinečné sériové číslo zařízení</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>IMEI zařízení</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Počet odeslaných SMS zpráv tento den.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Aktuální stav nabití akumulátoru</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Čas v zařízení při posledním načtení.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Aktuální teplota.
Při překročení teplotních mezí je hodnota barevně zvýrazněná.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Aktuální stav počítadla.
SMS příkaz pro zjištění:CNT</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Nutno vyplnit pro automatickou synchronizaci systémového času zařízení
po výpadku napájení.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Načtení událostí ze zařízení</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Stav počítadla   </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="-150"/>
        <source>Nastavení až 100 uživatelů s jejich telefonními čísly, zasíláním reportů a oprávněním k ovládání relé</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Popis pro danou pozici</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Výběr uživatelů pro ovládání relé formou SMS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Výběr uživatelů pro ovládání relé prozvoněním. Telefon uživatele nesmí mít skryté číslo.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Počet ovládání prozvoněním, který má uživatel k dispozici (1-99). Bez limitu není počet omezen.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Nastavení vlastností vstupů A,B,C,D</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Odeslaný SMS report lze zdůraznit prozvoněním telefonů, kterým byla SMS odeslána</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Aktuální stav konkrétního vstupu</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Vstup je aktivován až po připojení na GND na dobu delší, než je nastavený čas. Lze nastavit od 0,5 s do 10 hodin.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Vstup je deaktivován až po odpojení od GND na dobu delší, než je nastavený čas. Lze nastavit od 0,5 s do 10 hodin.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Počet aktivací daného vstupu. Křížkem lze hodnotu vynulovat.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Aktuální stav napětí na jednotlivých vstupech zařízení.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Nastavení výstupů X,Y</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Relé X</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Relé Y</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Text SMS, kterým se relé zapne. Nejvýše 30 znaků, velká a malá písmena se nerozlišují.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Text SMS, kterým se relé vypne. Nejvýše 30 znaků, velká a malá písmena se nerozlišují.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Relé sepne na nastavenou dobu. Lze nastavit od 1 s do 10 hodin.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Prozvoněním může relé ovládat kdokoliv, jinak jen uživatelé vybraní na záložce Uživatelé</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>SMS může relé ovládat kdokoliv, jinak jen uživatelé vybraní na záložce Uživatelé</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Aktuální stav konkrétního výstupu</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Možnost měnit stav jednotlivých výstupů</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Stiskem na tlačítko se změní stav daného relé</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Počet sepnutí daného výstupu. Křížkem lze hodnotu vynulovat.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Heslo pro nastavení pomocí SMS příkazů. Lze nastavit 2-30 znaků</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Nastavení příkazu pro sledování stavu vstupů a výstupů</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Zařízení odešle nejvýše 10 SMS během 15 minut, poté hodinu nevyhoví žádnému požadavku na odeslání SMS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Datové spojení slouží ke komunikaci se serverem Quorvalen, SIM karta proto musí mít povolena data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Heslo (pokud jej síť nepoužívá, nezadávat)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Doporučujeme použít SIM kartu bez PIN kódu</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Jméno (pokud jej síť nepoužívá, nezadávat)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Pro O2 *104*# T-Mobile *101# a Vodafone *22#</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Pozice znaku v odpovědi operátora, na které začíná výše kreditu</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Jak často se kredit zjišťuje: 0 až 365 dní, 0 vypíná hlídání</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Klesne-li kredit pod tuto hodnotu (v Kč), odešle zařízení informační SMS na servisní čísla</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Automatické přepínání zimního a letního času. Platí v případě ručního seřizování času.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Typ vzdálené komunikace určuje, jak KQ-57K využívá data a jak jej lze nastavovat na dálku</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Bez GPRS, a tedy bez vzdáleného připojení přes Morvane. Funkce SMS a prozvonění zůstávají zachovány.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Vzdálené připojení přes Morvane, SIM karta musí mít povolena data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Plnohodnotná funkčnost ve spolupráci se službami MyQUORVALEN</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Povolení GPRS přenosů</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Odesílání logu událostí na server MyQUORVALEN</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Popis stavů zařízení</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>SMS odeslaná po úspěšném nastavení zařízení</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>SMS odeslaná při chybě v programovací SMS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>SMS odeslaná po spuštění zařízení</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>SMS o výpadku napájení, odeslaná po 30 minutách, je-li připojena baterie KQ-57A</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>SMS odeslaná po obnovení napájení</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>SMS odeslaná po obnovení spojení se sítí GSM</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>SMS odeslaná uživateli, který vyčerpal limit ovládání prozvoněním</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Úvodní text stavové SMS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Odpověď na úspěšně provedený příkaz</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Odpověď na chybný příkaz</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Textace SMS ze zařízení</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Detailní informace k zařízení a instalaci</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Napájecí napětí zařízení</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Síla signálu sítě GSM</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Registrační kód zařízení pro vzdálené připojení</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Sériové číslo zařízení</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Operátor sítě GSM</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>IMEI modulu GSM v zařízení</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Poslední zjištěný stav kreditu SIM karty</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Počet SMS odeslaných zařízením</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Počet SMS odeslaných na servisní čísla</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Telefonní číslo SIM karty v zařízení. Pokud jej nelze načíst, lze jej zadat.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Kopírování registračního kódu</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Načtení událostí ze zařízení s možností filtrování</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>moduleKQ_31::Configuration</name>
    <message>
        <location filename="../../plugins/kq31/model/configuration.cpp" line="+435"/>
        <source>Soubor KQ-31 Config</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-53"/>
        <source>Neplatný formát souboru.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>moduleKQ_31::Counter</name>
    <message>
        <location filename="../../plugins/kq31/pages/counter.cpp" line="+53"/>
        <source>Pro tuto funkci je nutné ke KQ-31-DIN připojit elektroměr, vodoměr, plynoměr apod. s impulzním výstupem viz obrázek</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>moduleKQ_31::Informations</name>
    <message>
        <location filename="../../plugins/kq31/pages/informations.cpp" line="+39"/>
        <source>Zde naleznete veškeré informace o typu, verzi a stavu zařízení.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>moduleKQ_31::Inputs</name>
    <message>
        <location filename="../../plugins/kq31/pages/inputs.cpp" line="+88"/>
        <source>Pokud je vstup využit zvláštní funkcí (např. Měřič spotřeby), je jeho nastavení nepřístupné. Jeho nastavení se provádí v příslušné záložce.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>moduleKQ_31::KQConfigImportParser</name>
    <message>
        <location filename="../../plugins/kq31/link/kqconfigimportparser.cpp" line="+33"/>
        <location line="+22"/>
        <source>Neplatný formát souboru.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-3"/>
        <source>Chybná délka dat souboru.</source>
        <translation type="unfinished"></translation>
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
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Chyba konfigurace!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../plugins/kq31/plugin/kq_31connection.cpp" line="-222"/>
        <location line="+87"/>
        <source>Zařízení neodpovídá!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-33"/>
        <source>Nalezen nepodporovaný firmware, aktualizovat?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+46"/>
        <source>Bylo nalezeno jiné zařízení, ne %1. Spojení s ním nebylo navázáno: zůstáváte offline a úpravy zůstávají zachovány pro zařízení %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+122"/>
        <source>Chyba komunikace se zařízením!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../plugins/kq31/plugin/kq_31loadsave.cpp" line="-419"/>
        <source>Načítání konfigurace</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+60"/>
        <source>Čtení konfigurace ze zařízení selhalo!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Konfiguraci se nepodařilo načíst ze zařízení, proto ji nelze uložit. Načtěte ji znovu.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Zařízení není připojeno: nastavení bylo uloženo jen do databáze, do zařízení zapsáno nebylo.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Konfiguraci se nepodařilo načíst ze zařízení. Stránky ukazují konfiguraci uloženou v databázi %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Konfiguraci se nepodařilo načíst ze zařízení. Stránky ukazují konfiguraci uloženou v databázi.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+137"/>
        <location line="+11"/>
        <source>Ukládání konfigurace</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+51"/>
        <source>Zápis konfigurace do zařízení selhal!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../plugins/kq31/plugin/kq_31actions.cpp" line="+34"/>
        <location line="+16"/>
        <location filename="../../plugins/kq31/plugin/kq_31connection.cpp" line="-168"/>
        <location filename="../../plugins/kq31/plugin/kq_31loadsave.cpp" line="-73"/>
        <location line="+187"/>
        <source>Varování</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../plugins/kq31/plugin/kq_31loadsave.cpp" line="+1"/>
        <source>Nastavení zařízení se liší od posledního záznamu v Historii</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../plugins/kq31/plugin/kq_31status.cpp" line="+72"/>
        <location line="+83"/>
        <source>Neaktivní</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-83"/>
        <location line="+86"/>
        <source>Aktivní</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../plugins/kq31/plugin/kq_31actions.cpp" line="-15"/>
        <source>Současně s vynulováním čítače budou uložena i změněná data.
Pokračovat?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Současně s vymazáním historie čítače budou uložena i změněná data.
Pokračovat?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../plugins/kq31/plugin/kq_31language.cpp" line="-21"/>
        <location filename="../../plugins/kq31/plugin/kq_31startchecks.cpp" line="-17"/>
        <source>Otázka</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Chcete změnit jazyk komunikátoru?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Nastavení bude změněno do výchozích hodnot v daném jazyce.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../plugins/kq31/plugin/kq_31startchecks.cpp" line="+1"/>
        <source>Čas v zařízení se liší o více než dvě minuty proti času PC.
Synchronizovat čas podle PC?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../plugins/kq31/plugin/kq_31loadsave.cpp" line="-128"/>
        <location filename="../../plugins/kq31/plugin/kq_31startchecks.cpp" line="+14"/>
        <source>Informace</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../plugins/kq31/plugin/kq_31startchecks.cpp" line="+0"/>
        <source>SMS s heslem odeslána na servisní čísla.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>SMS s heslem se nepodařilo odeslat.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../plugins/kq31/plugin/kq_31status.cpp" line="-102"/>
        <source>Ano</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Ne</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>[°C]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Zapnuto</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Vypnuto</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Stav: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../plugins/kq31/plugin/kq_31firmware.cpp" line="-33"/>
        <source>Aktualizace firmware</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+35"/>
        <location line="+2"/>
        <location filename="../../plugins/kq31/plugin/kq_31language.cpp" line="+19"/>
        <source>Nahrávání firmware selhalo!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-1"/>
        <source>Spojení se zařízením bylo ukončeno. Znovu se připojíte volbou Online.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../plugins/kq31/plugin/kq_31history.cpp" line="-30"/>
        <source>Uložit jako</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+31"/>
        <source>Historii nelze uložit do souboru %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-38"/>
        <source>Formát PDF</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>CSV (oddělený středníkem)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Webová stránka</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>moduleKQ_31::LocalConnector</name>
    <message>
        <location filename="../../plugins/kq31/link/localconnectorfirmware.cpp" line="+59"/>
        <source>Aktualizace firmware</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../plugins/kq31/link/localconnectorslots.cpp" line="+84"/>
        <source>IN1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>IN2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>REL1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>REL2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../plugins/kq31/link/localconnectortexts.cpp" line="+104"/>
        <location line="+3"/>
        <location line="+26"/>
        <source>-</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-25"/>
        <source>.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Termostat topí na úspornou teplotu</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Termostat topí na komfortní teplotu</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Teplotní čidlo není připojeno</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Termostat není aktivován</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Teplota: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Nastavená teplota: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source> [</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Měřič spotřeby</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <location line="+5"/>
        <location line="+5"/>
        <location filename="../../plugins/kq31/link/pagemappingsio.cpp" line="+63"/>
        <source>Žádná</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-5"/>
        <source>Teploměr</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Termostat</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../plugins/kq31/link/pagemappingsmeters.cpp" line="+79"/>
        <location line="+54"/>
        <source>Teplota : </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Nastavená teplota : </source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>moduleKQ_31::Outputs</name>
    <message>
        <location filename="../../plugins/kq31/pages/outputs.cpp" line="+98"/>
        <source>Zapni/Vypni</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Impulzní</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Pokud je výstup využit zvláštní funkcí (např. Termostat), je jeho nastavení nepřístupné. Jeho nastavení se provádí v příslušné záložce.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+26"/>
        <location filename="../../plugins/kq31/pages/thermostat.cpp" line="+57"/>
        <source>ZAPNI</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../../plugins/kq31/pages/thermostat.cpp" line="+2"/>
        <source>VYPNI</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>moduleKQ_31::ServiceSMSSettingDialog</name>
    <message>
        <location filename="../../plugins/kq31/pages/servicesmssettingdialog.cpp" line="+13"/>
        <source>Nastavení servisních SMS</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>moduleKQ_31::Settings</name>
    <message>
        <location filename="../../plugins/kq31/pages/settings.cpp" line="+70"/>
        <location line="+102"/>
        <source>Ručně</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-101"/>
        <location line="+103"/>
        <source>Dle PC</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-92"/>
        <source>Doporučujeme nepoužívat předplacenou SIM kartu. Pokud je použita vždy nastavte Hlídání kreditu SIM</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Zobrazit</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>moduleKQ_31::Thermometer</name>
    <message>
        <location filename="../../plugins/kq31/pages/thermometer.cpp" line="+56"/>
        <source>Pro tuto funkci je nutné ke KQ-31-DIN připojit teploměr KQ-31T viz obrázek.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+32"/>
        <source>TEPLOTA MIMO MEZE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>AKTIVACE IN2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>TEPLOTA OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>DEAKTIVACE IN2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>moduleKQ_31::Thermostat</name>
    <message>
        <location filename="../../plugins/kq31/pages/thermostat.cpp" line="-24"/>
        <source>Pro tuto funkci je nutné ke KQ-31-DIN připojit teploměr KQ-31T viz obrázek.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+22"/>
        <source>ZATOP</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>NETOP</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>moduleKQ_31::Users</name>
    <message>
        <location filename="../../plugins/kq31/pages/users.cpp" line="+83"/>
        <source>Držením CTRL (+Shift) + klikáním označíte více uživatelů, kterým hromadně změníte parametry.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+23"/>
        <source>Pozice</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Telefonní číslo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Ovládání výstupu SMS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Ovládání výstupu prozvoněním</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>SMS report aktivace / deaktivace</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>moduleKQ_57K::AuthorisationDialog</name>
    <message>
        <location filename="../../plugins/kq57k/remote/authorisationdialog.cpp" line="+79"/>
        <source>Autorizace</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Chybný kód!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Programovací heslo</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>moduleKQ_57K::Configuration</name>
    <message>
        <location filename="../../plugins/kq57k/model/configuration.cpp" line="+357"/>
        <source>Nastavení </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Nastavení z KQ-57</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>moduleKQ_57K::Connector</name>
    <message>
        <location filename="../../plugins/kq57k/link/connector.cpp" line="+81"/>
        <source>výstup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>vstup</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>moduleKQ_57K::Event</name>
    <message>
        <location filename="../../plugins/kq57k/events/event.cpp" line="+109"/>
        <source>žádná událost</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>zapnutí výstupu SMS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>zapnutí výstupu prozvoněním</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>zapnutí výstupu Morvaneem</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>vzdálené zapnutí výstupu</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>vypnutí výstupu SMS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>vypnutí výstupu prozvoněním</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>časované vypnutí výstupu</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>vypnutí výstupu Morvaneem</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>vzdálené vypnutí výstupu</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>aktivace vstupu</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>deaktivace vstupu</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>spuštění</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>chyba napájení</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>obnova napájení</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>reset GSM</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>reset do výrobního nastavení</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>výpadek GSM sítě</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>GSM spojení obnoveno</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>programovací SMS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>superSMS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>změna programovacího kódu</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>uživatel smazán</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>dosažení limitu SMS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>chybný pin</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>chybná SMS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>kontrola kreditu</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>denní volání na servisní čísla</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>chyba systému</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>historie GSM signálu</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>historie teplot CPU</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>chyba GPRS spojení</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>změna nastavení</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>status SMS odeslána</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>změna času</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>aktualizace firmware</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>neznámá událost</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>počet aktivací</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>telefon</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>systém</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>vzdálený přístup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>žádný</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>GSM</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>server</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>NTP</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+130"/>
        <source>původní</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <location line="+56"/>
        <source>nový</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-41"/>
        <location line="+117"/>
        <source>kredit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-116"/>
        <source>ussd</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>ussd odpověď</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+26"/>
        <source>APN</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>uživatelské jméno</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>heslo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>sms</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>starý</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+29"/>
        <source>minimum</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>maximum</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>průměr</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+19"/>
        <source>automatická konfigurace</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>moduleKQ_57K::Events</name>
    <message>
        <location filename="../../plugins/kq57k/events/events.ui" line="+24"/>
        <source>Zvýraznit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Nastavení filtru</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../plugins/kq57k/events/events.cpp" line="+35"/>
        <location line="+106"/>
        <source>Načíst</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-65"/>
        <source>Pomocí tlačítka Nastavení filtru lze omezit počet zobrazených událostí.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>moduleKQ_57K::EventsFilterDialog</name>
    <message>
        <location filename="../../plugins/kq57k/events/eventsfilterdialog.ui" line="+5"/>
        <source>Filtr</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Skupiny</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <location line="+5"/>
        <location line="+5"/>
        <location line="+11"/>
        <source>Vše</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-21"/>
        <location line="+5"/>
        <location line="+5"/>
        <source>Invertovat</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-10"/>
        <location line="+5"/>
        <location line="+5"/>
        <location line="+11"/>
        <source>Nic</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-18"/>
        <source>Události</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Uživatelé</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <location filename="../../plugins/kq57k/events/eventsfilterdialog.cpp" line="+293"/>
        <source>Výstupy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>X</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Y</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Interval</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Od</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Do</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-26"/>
        <location filename="../../plugins/kq57k/events/eventsfilterdialog.cpp" line="+2"/>
        <source>Vstupy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../plugins/kq57k/events/eventsfilterdialog.cpp" line="+2"/>
        <source>Obecné</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Poruchy</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>moduleKQ_57K::HistoryExport</name>
    <message>
        <location filename="../../plugins/kq57k/events/historyexport.cpp" line="+142"/>
        <source>Chyba</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Historii se nepodařilo uložit!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+93"/>
        <source>Uložit jako</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-86"/>
        <source>Formát PDF</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>CSV (oddělený středníkem)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Webová stránka</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>moduleKQ_57K::Informations</name>
    <message>
        <location filename="../../plugins/kq57k/pages/informations.cpp" line="+67"/>
        <location line="+54"/>
        <source>Informace o instalaci</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-34"/>
        <source>Kopírovat zkopíruje do schránky (= CTRL+C) registrační kód. Počítadla SMS vynulujete tlačítkem křížek.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>moduleKQ_57K::Inputs</name>
    <message>
        <location filename="../../plugins/kq57k/pages/inputs.cpp" line="+67"/>
        <source>Pro více možnosti nastavování stiskněte tlačítko Rozšířené.</source>
        <translation type="unfinished"></translation>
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
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-393"/>
        <source>Chyba konfigurace!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+320"/>
        <source>Zařízení neodpovídá!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-48"/>
        <location filename="../../plugins/kq57k/plugin/kq_57kflow.cpp" line="-112"/>
        <location line="+12"/>
        <location line="+212"/>
        <source>Varování</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Nalezen nepodporovaný firmware, aktualizovat?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+32"/>
        <source>Chyba autorizace!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+22"/>
        <source>Bylo nalezeno jiné zařízení, ne %1. Spojení s ním nebylo navázáno: zůstáváte offline a úpravy zůstávají zachovány pro zařízení %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+67"/>
        <source>Chyba komunikace se zařízením!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../plugins/kq57k/plugin/kq_57kflow.cpp" line="-508"/>
        <location line="+522"/>
        <source>Načítání nastavení</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-439"/>
        <source>Chyba načítání konfigurace!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+47"/>
        <source>Konfiguraci se nepodařilo načíst ze zařízení, proto ji nelze uložit. Načtěte ji znovu.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Konfiguraci se nepodařilo načíst ze zařízení. Stránky ukazují konfiguraci uloženou v databázi %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Konfiguraci se nepodařilo načíst ze zařízení. Stránky ukazují konfiguraci uloženou v databázi.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+100"/>
        <location filename="../../plugins/kq57k/plugin/kq_57klanguage.cpp" line="+20"/>
        <source>Otázka</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Čas v zařízení se liší o více než dvě minuty proti času PC.
Synchronizovat čas podle PC?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+49"/>
        <source>Nelze provést uložení. Upravte prosím zvýrazněné položky</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+27"/>
        <source>Ukládání konfigurace</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../plugins/kq57k/plugin/kq_57kremote.cpp" line="+47"/>
        <source>Nepodařilo se zjistit, zda zařízení konfiguraci přijalo. Databáze nebyla změněna. Po novém připojení zkontrolujte nastavení zařízení.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Texty SMS v jazyce programu se nepodařilo zapsat do zařízení. Zůstávají označené jako změny k uložení.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Chyba ukládání konfigurace!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../plugins/kq57k/plugin/kq_57kflow.cpp" line="-200"/>
        <source>Zařízení není připojeno: nastavení bylo uloženo jen do databáze, do zařízení zapsáno nebylo.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+260"/>
        <location line="+47"/>
        <source>Informace</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Nastavení zařízení se liší od posledního záznamu v Historii</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+76"/>
        <source>Chyba importu!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../plugins/kq57k/plugin/kq_57kstatus.cpp" line="+166"/>
        <source>Neaktivní</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Aktivní</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Vypnut</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Zapnut</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../plugins/kq57k/plugin/kq_57kfirmware.cpp" line="-54"/>
        <location line="+54"/>
        <source>Aktualizace firmware selhala!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Spojení se zařízením bylo ukončeno.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-51"/>
        <source>Aktualizace firmware</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../plugins/kq57k/plugin/kq_57klanguage.cpp" line="+0"/>
        <source>Chcete změnit jazyk komunikátoru?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../plugins/kq57k/plugin/kq_57kevents.cpp" line="+39"/>
        <source>Načítání událostí</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>moduleKQ_57K::LocalConnector</name>
    <message>
        <location filename="../../plugins/kq57k/link/localconnectorsearch.cpp" line="+292"/>
        <source>Restartování zařízení</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../plugins/kq57k/link/localconnectorstatus.cpp" line="+230"/>
        <source>Ukládání konfigurace</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>moduleKQ_57K::Outputs</name>
    <message>
        <location filename="../../plugins/kq57k/pages/outputs.cpp" line="+103"/>
        <source>Zapni/vypni</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Impulz</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Pro více možností nastavování stiskněte tlačítko Rozšířené.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>moduleKQ_57K::RemoteConnector</name>
    <message>
        <location filename="../../plugins/kq57k/remote/remoteconnector.cpp" line="+175"/>
        <source>Připojování k zařízení</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Čekání na odpověď zařízení</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../plugins/kq57k/remote/remoteconnectorconfig.cpp" line="+129"/>
        <location line="+161"/>
        <source>Stahování nastavení</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+163"/>
        <source>Chyba</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Chyba stahování událostí!</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>moduleKQ_57K::Settings</name>
    <message>
        <location filename="../../plugins/kq57k/pages/settings.ui" line="+14"/>
        <source>Form</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+50"/>
        <source>Možnosti</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+33"/>
        <location line="+531"/>
        <location line="+41"/>
        <location filename="../../plugins/kq57k/pages/settings.cpp" line="+210"/>
        <source>Zobrazit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-565"/>
        <source>Programovací kód:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+34"/>
        <source>1. servisní číslo:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+34"/>
        <source>2. servisní číslo:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+34"/>
        <source>Příkaz pro zjištění stavu:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+22"/>
        <source>Přeposílat nesrozumitelné SMS na servisní čísla</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Zavolat každých 24 hodin na servisní čísla</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Posílat kopie odeslaných SMS na servisní čísla</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Odeslat max. 10 SMS za patnáct minut</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Odeslat stavovou SMS jako odpověď na ovládání prozvoněním</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Potvrzovat ovládání relé SMS odpovědí OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+23"/>
        <source>Typ komunikace</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+21"/>
        <source>Žádná</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Vzdálená</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <location filename="../../plugins/kq57k/pages/settings.cpp" line="-2"/>
        <source>MyQUORVALEN</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+40"/>
        <source>Čas</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+33"/>
        <source>Čas zařízení:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+28"/>
        <location filename="../../plugins/kq57k/pages/settings.cpp" line="-115"/>
        <source>Ručně</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <location filename="../../plugins/kq57k/pages/settings.cpp" line="+0"/>
        <source>Z GSM sítě</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+5"/>
        <location filename="../../plugins/kq57k/pages/settings.cpp" line="+0"/>
        <source>Dle PC</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Seřizování času:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+24"/>
        <source>PushButton</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+22"/>
        <source>dst</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+23"/>
        <source>GSM</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+36"/>
        <source>APN:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+37"/>
        <source>Uživatel:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+44"/>
        <source>Heslo:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+41"/>
        <source>Pin kód:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+38"/>
        <source>Hlídání kreditu</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+33"/>
        <source>Příkaz:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+40"/>
        <source>Pozice:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+37"/>
        <source>Perioda:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+37"/>
        <source>Spodní hranice:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../plugins/kq57k/pages/settings.cpp" line="-17"/>
        <source>Nikdy nenechávejte programovací heslo v původní podobě (%1).</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>moduleKQ_57K::Texts</name>
    <message>
        <location filename="../../plugins/kq57k/pages/texts.cpp" line="+38"/>
        <source>PROGRAMOVANI OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>PROGRAMOVANI CHYBA</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>SPUSTENI</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>VYPADEK NAPAJENI</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>NAPAJENI OBNOVENO</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>GSM OBNOVENO</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>LIMIT DOSAZEN</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>STAV:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>CHYBA</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Každý text je editovatelný v poli Hodnota. Maximální délka je 30 znaků.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>moduleKQ_57K::Users</name>
    <message>
        <location filename="../../plugins/kq57k/pages/users.cpp" line="+99"/>
        <source>Kliknutím na název sloupce seznam podle něj seřadíte. Držením CTRL (+Shift) + klikáním označíte více uživatelů, kterým hromadně změníte parametry.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+35"/>
        <source>Report aktivace</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Report deaktivace</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Ovládání výstupu SMS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Ovládání prozvoněním</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Limit ovládání</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>value</name>
    <message>
        <location filename="../kq31/KQ31.description-texts.cpp" line="-254"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="-169"/>
        <source>Uživatelé</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="+2"/>
        <source>Pozice</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="+4"/>
        <source>Telefonní číslo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>SMS REL1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>SMS REL2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Prozvonění REL1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Prozvonění REL2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Aktivace IN1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Aktivace IN2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Prozvonit při SMS reportu</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Automatická SMS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Servisní SMS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Nastavení servisních SMS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Výpadek napájení 230V</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Zpozdit o 30 minut</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Nízký stav záložního akumulátoru</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Porucha teplotního čidla</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Překročení horní meze teploty</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Překročení dolní meze teploty</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Přeposlat nesrozumitelné SMS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Upozornění na nízký kredit na SIM</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Překročení denního limitu SMS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="+13"/>
        <source>Vstupy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Zvláštní funkce</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="+85"/>
        <source>Žádná</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="-83"/>
        <source>SMS report o aktivaci</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>AKTIVACE IN1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>AKTIVACE IN2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="+2"/>
        <source>SMS report o deaktivaci</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>DEAKTIVACE IN1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>DEAKTIVACE IN2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="+7"/>
        <source>Zpoždění aktivace</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="-3"/>
        <source>Aktuální stav</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Inverze vstupu</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Aktivace vstupu sepne REL1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="+11"/>
        <source>Výstupy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="+7"/>
        <source>SMS příkaz pro zapnutí</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>ZAPNI1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>ZAPNI2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="+2"/>
        <source>SMS příkaz pro vypnutí</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>VYPNI1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>VYPNI2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Způsob spínání</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="+2"/>
        <source>Doba sepnutí [hh:mm:ss]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>SMS report o zapnutí</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>RELE1 ZAPNUTO</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>RELE2 ZAPNUTO</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>SMS report o vypnutí</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>RELE1 VYPNUTO</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>RELE2 VYPNUTO</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="+8"/>
        <source>Test</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="-40"/>
        <source>Poznámka</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Teploměr</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Nastavení hlídání teploty</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Aktivovat režim Hlídání teploty</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Horní teplotní mez (ATH) [°C]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Dolní teplotní mez (ATL) [°C]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>SMS report při teplotě mimo nastavené meze</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>SMS report při návratu teploty do nastavených mezí</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Zpoždění odesílání reportů [s]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>SMS reporty na servisní čísla</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Překročení horní teplotní meze (ATH)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Podtečení dolní teplotní meze (ATL)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Aktuální hodnota</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Teplota [°C]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Termostat</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Nastavení termostatu</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Aktivovat režim Termostat (REL1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Komfortní teplota (TC) [°C]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Ekonomická teplota (TE) [°C]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Hystereze [°C]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>SMS příkaz pro aktivaci komfortní teploty</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>SMS příkaz pro aktivaci ekonomické teploty</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Aktuální hodnoty</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Stav termostatu</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Nastavená teplota [°C]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Měřič spotřeby</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Nastavení měřiče spotřeby</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Aktivovat režim Měřič spotřeby</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Počet impulzů na jednotku</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Měřená jednotka</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>kWh</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Výchozí stav počítadla</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Nastavit hodnotu počítadla</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>-</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Historie naměřených hodnot</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="+154"/>
        <source>Datum</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="-40"/>
        <source>Stav</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Vymazat historii</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="-69"/>
        <source>Nastavení</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Obecné</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Název</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>KQ-31</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Heslo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>8069</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Heslo použít pro</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Použít heslo pro SMS ovládání</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Použít heslo pro spuštění SW</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>PIN SIM karty</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Stav výstupů po obnově napájení</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Výstupy vypnuté</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Poslední známý stav</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Aktivní automatická SMS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Perioda zasílání [den]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Čas odesílání [hh:mm]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="+34"/>
        <source>Čas</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="+1"/>
        <source>Čas zařízení</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="+1"/>
        <source>Seřizování času</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="+1"/>
        <source>Nastavit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="-21"/>
        <source>Nastavení GSM</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Aktivovat denní limit SMS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Denní limit SMS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="+9"/>
        <source>Hlídání kreditu SIM</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Hlídat kredit na SIM kartě</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="+1"/>
        <source>Sekvence kreditu SIM</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="+2"/>
        <source>Kredit - pozice v textu</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Kredit - perioda [den]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Kredit - čas dotazu [hh:mm]</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="+4"/>
        <source>Kredit - limit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Servisní SMS hlášení</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Výpadek napájení 230V:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Zpozdit o 30 minut:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Nízký stav záložního akumulátoru:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Porucha teplotního čidla:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Překročení horní meze teploty:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Překročení dolní meze teploty:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Upozornění na nízký kredit na SIM:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Překročení denního limitu SMS:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Přeposlat nesrozumitelné SMS:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="+45"/>
        <source>Informace</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Napájení 230V</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="+5"/>
        <source>GSM signál</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="+2"/>
        <source>Registrační kód</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="+2"/>
        <source>Verze firmware</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="+2"/>
        <source>Verze hardware</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="+2"/>
        <source>Sériové číslo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="+2"/>
        <source>Operátor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="+2"/>
        <source>IMEI</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="+2"/>
        <source>Poslední zjištěný stav kreditu</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="+2"/>
        <source>Odesláno SMS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Stav akumulátoru</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Systémový čas</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Aktuální teplota</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Aktuální stav počítadla impulsů</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="+4"/>
        <source>Telefonní číslo zařízení</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="-27"/>
        <source>Hodnota</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="+31"/>
        <source>Události</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../kq57k/KQ57K.description-texts.cpp" line="-164"/>
        <source>Jméno</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>sms X</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>sms Y</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>volání X</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>volání Y</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>limit X</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>limit Y</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Při odeslání SMS zavolat</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Neaktivní</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Zpoždění deaktivace</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Počet aktivací</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Napětí</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>X</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Y</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Funkce</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Prozvoněním ovládá kdokoliv</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>SMS ovládá kdokoliv</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Vypnut</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Počet sepnutí</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>1. servisní číslo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>2. servisní číslo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Programovací heslo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Status příkaz</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>STATUS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Přeposílat neplatné SMS příkazy na servisní čísla</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Zavolat každých 24 hodin na servisní čísla</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Posílat kopie odeslaných SMS na servisní čísla</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Odeslat max. 10 SMS za 15 minut</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Stavová SMS potvrdí ovládání relé prozvoněním</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Potvrzení ovládání relé SMSkou</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>APN sítě</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Heslo APN</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Pin SIM karty</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Uživatel APN</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Kredit - perioda</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Zimní/letní čas</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Vzdálená komunikace</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Morvane</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>MyQUORVALEN</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>GPRS povoleno</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Odesílání logu na MyQUORVALEN</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Texty</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Nastavení proběhlo úspěšně</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Chyba v programovací SMS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Spuštění</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Výpadek napájení</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Obnovení napájení</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>GSM spojení obnoveno</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Limit ovládání dosažen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Ok</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Chyba</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Položka</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Napájecí napětí</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Odesláno servisních SMS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Kopírovat</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Filtr</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Synchronizováno</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Zdroj času</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Od synchronizace</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Pásmo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Událost</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Doručeno</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Zdroj</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Směr</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Podrobnosti</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
