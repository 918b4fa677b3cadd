<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="cs" sourcelanguage="cs_CZ">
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
        <location line="+166"/>
        <location line="+37"/>
        <source>Rozšířené</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-170"/>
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
        <location line="+131"/>
        <location line="+37"/>
        <source>Základní</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>core::Configuration</name>
    <message>
        <location filename="../../Core/configuration.cpp" line="+166"/>
        <location line="+129"/>
        <source>Databáze Morvane</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-27"/>
        <source>Soubor nelze přečíst</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Heslo databáze neodpovídá souboru %1.
Soubor byl uložen s jiným heslem, než určuje nastavení „%2“.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+57"/>
        <source>Chyba</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+6"/>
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
        <location filename="../../Core/core.cpp" line="+79"/>
        <location line="+88"/>
        <location line="+55"/>
        <location filename="../../Core/coredevicework.cpp" line="+124"/>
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
        <location line="+87"/>
        <source>Program pro dané zařízení nelze načíst</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../Core/core.cpp" line="-142"/>
        <source>Databázi nelze otevřít</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+113"/>
        <location line="+20"/>
        <location filename="../../Core/coredevicework.cpp" line="-57"/>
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
        <location line="+162"/>
        <source>Vzdálené připojení</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Vzdálené připojení není v této verzi programu k dispozici.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../Core/core.cpp" line="-61"/>
        <location line="+21"/>
        <source>Ukládání konfigurace</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-5"/>
        <source>Konfiguraci se nepodařilo uložit do databáze</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+26"/>
        <source>Import nahradí současnou konfiguraci. Pokračovat?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Vybrané nastavení neodpovídá stávajícímu typu zařízení!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Soubor nelze přečíst</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../Core/corefirmware.cpp" line="+48"/>
        <source>Kontrola aktualizací</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Adresa serveru aktualizací není nastavena (Update/serverUrl).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+25"/>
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
        <location line="+17"/>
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
        <location filename="../../Core/downloadmoduledialog.cpp" line="+59"/>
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
</context>
<context>
    <name>core::Downloader</name>
    <message>
        <location filename="../../Core/downloader.cpp" line="+332"/>
        <source>Kontrola aktualizací</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+38"/>
        <source>Nalezena nová verze Morvaneu</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Aktualizovat?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Nová verze</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+3"/>
        <location line="+43"/>
        <location line="+216"/>
        <source>Čekejte prosím</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="-186"/>
        <source>Stahování aktualizace</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Stahování firmware</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Stahování seznamu změn</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>core::Gui</name>
    <message>
        <location filename="../../Core/gui.cpp" line="+351"/>
        <source>Vzdálené připojení</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Vzdálené připojení není v této verzi programu k dispozici.</source>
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
        <location filename="../../Core/mainwindow.cpp" line="+249"/>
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
        <location line="+328"/>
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
        <location line="+71"/>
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
    <name>moduleKQ_57K::LocalConnector</name>
    <message>
        <location filename="../../plugins/kq57k/localconnector.cpp" line="+575"/>
        <source>Restartování zařízení</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location line="+239"/>
        <source>Ukládání konfigurace</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
