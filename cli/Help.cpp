/*
 * Holds the help texts of vorn-cli and puts together the page of a single command. A command's
 * text is stored in two halves, and CommandHelp finds them by name and sets the generated options
 * section between them. GeneralUsage stands apart as one finished text. Columns, exit codes and
 * the file size are plain words in these strings, so a change in what a command does must be
 * carried into them by hand.
 */
#include "cli/Help.h"

#include "cli/Options.h"

namespace vorn {

// The compiler joins the adjacent literals into one string, so each line needs its own \n. The
// synopsis lines are repeated at the head of the commands' pages, and a changed option has to be
// changed in both. A const at namespace scope is private to its source file unless declared extern
// first, which cli/Help.h does.
const char* const GeneralUsage =
    "Usage: vorn-cli score [--stored] [--identify | --anonymise --key-file KEY]\n"
    "                [--verbatim] [--] FILE...\n"
    "       vorn-cli dump [--] FILE\n"
    "       vorn-cli undump JSON -o FILE\n"
    "       vorn-cli report FILE [--compare FILE]... -o OUT.pdf [--copies N]\n"
    "                [--page-size a4|letter] [--landscape] [--high-contrast]\n"
    "       vorn-cli visits FILE [--folder DIR] [--pdf OUT.pdf]\n"
    "       vorn-cli sample FOLDER\n"
    "       vorn-cli audit [--recursive] [--json] [-o AUDIT.pdf] [--] DIR...\n"
    "       vorn-cli fhir [--anonymise --key-file KEY] [-o OUT.json] [--] FILE...\n"
    "       vorn-cli help [COMMAND] | --help | --version\n"
    "\n"
    "  score    one CSV row of scores per patient file\n"
    "  dump     the whole record of a patient file as JSON, every byte of it\n"
    "  undump   a dump back into a patient file, byte for byte\n"
    "  report   the printed report of a patient file as a PDF; needs no display\n"
    "  visits   one CSV row per visit of a patient, with the changes since the first\n"
    "  sample   sample patient files to try VORN with\n"
    "  audit    a clinic's outcome audit of the patient files in folders\n"
    "  fhir     patient files as one FHIR R4 Bundle: questionnaire, answers, scores\n"
    "  help     the help of one command: vorn-cli help score\n"
    "\n"
    "Exit status: 0 on success, 1 when a file could not be read or written,\n"
    "2 on a usage error. See vorn-cli(1).\n";

namespace {

// The bar sets --identify against --anonymise, and --key-file stands on the same side as
// --anonymise because it belongs to it. The empty line at the end separates this half from the
// options that CommandHelp adds.
constexpr const char* ScoreHelp =
    "Usage: vorn-cli score [--stored] [--identify | --anonymise --key-file KEY]\n"
    "                [--verbatim] [--] FILE...\n"
    "\n"
    "Writes a header line and one CSV row per patient file to standard output, in\n"
    "the order the files are given. Each file is scored afresh from its answers,\n"
    "which is what VORN shows.\n"
    "\n";

// The columns are listed in the order of the row. Without --identify they come to 34: file, three
// settings, three global columns, four subscales of three, and fifteen items; --identify adds
// five. The missing columns differ in kind: two unanswered items in one subscale give 2 in that
// subscale's column but 1 in global_missing, which is a flag.
constexpr const char* ScoreTail =
    "\n"
    "Columns:\n"
    "  file            the path as given (a byte that is not UTF-8 as U+FFFD), or\n"
    "                  the pseudonym with --anonymise\n"
    "  last_name, first_name, mi, id, birth_date\n"
    "                  with --identify: the names, the ID and the birth date as typed\n"
    "  test_date       the date of the test as typed\n"
    "  omit_cost       the integer the file stores: 1 when the cost item (14) is\n"
    "                  left out, 0 when it counts; any other value (a file written\n"
    "                  elsewhere) is printed as it stands and keeps the item in\n"
    "  hears_well      the integer the file stores: 1 when the patient hears well\n"
    "                  on the telephone without aids (item 11 is then left out), 0\n"
    "                  when not; any other value is printed as it stands and keeps\n"
    "                  the item in\n"
    "  global_mean, global_count, global_missing\n"
    "                  the global score: mean, number of items scored, and a flag,\n"
    "                  1 when any subscale misses an answer, else 0\n"
    "  bs_mean, bs_count, bs_missing (and sc_, nf_, pi_)\n"
    "                  each subscale: mean, number of items scored, number of its\n"
    "                  items without an answer. bs is the subscale the screen calls\n"
    "                  \"PE\" (Positive Effect); sc is Service and Cost, nf Negative\n"
    "                  Features, pi Personal Image\n"
    "  item1 ... item15\n"
    "                  each item's scored value, 1 to 7 after reversal; 0 when it\n"
    "                  has no valid answer or is left out\n"
    "Reals are the shortest decimal that reads back to the same 32-bit value; a\n"
    "stored real that is not a finite number is an empty field. Texts are UTF-8,\n"
    "quoted as RFC 4180 says; lines end with a line feed. A text (the file column\n"
    "too) is written with a ' in front, so that a spreadsheet shows it as text and\n"
    "never runs it as a formula, when it begins with a tab, a line feed, a carriage\n"
    "return or |, or when its first character after any spaces, tabs and no-break\n"
    "spaces is =, +, -, @ or the full-width form of one of them (U+FF1D, U+FF0B,\n"
    "U+FF0D, U+FF20). Numbers are never marked. --verbatim leaves the mark out,\n"
    "for programs that read the output; a spreadsheet should not open it.\n"
    "\n"
    "Exit status: 0; 1 when a file (or the key file) could not be read or is not\n"
    "a patient file's size (776 bytes), after the other files are scored; 2 on a\n"
    "usage error.\n"
    "\n"
    "Example:\n"
    "  vorn-cli score --anonymise --key-file ~/vorn.key clinic/*.VRN > scores.csv\n";

// The promise that every byte is in the dump is what undump rests on, so a key dropped from the
// dump would break both pages.
constexpr const char* DumpHelp =
    "Usage: vorn-cli dump [--] FILE\n"
    "\n"
    "Prints the whole record of one patient file as a JSON object on standard\n"
    "output, keyed by the record's field names in file order. Every byte of the\n"
    "file is in it, so that vorn-cli undump makes the same file again.\n"
    "\n";

// Two keys hold what plain JSON values would lose. A field that held Robertson and then Lee keeps
// rtson behind the ending zero, so its entry in TextTails is 7274736f6e, part of the old name.
// JSON has no number for NaN or infinity, and null alone would not tell which bits to write back,
// so NonFiniteReals carries them.
constexpr const char* DumpTail =
    "\n"
    "Keys:\n"
    "  FileMark, LastName, FirstName, MI, DOB, ID, Clinician, TestDate, Comments,\n"
    "  RightEarMake, RightEarModel, RightEarSerial, RightEarFitDate, LeftEarMake,\n"
    "  LeftEarModel, LeftEarSerial, LeftEarFitDate, OtherText\n"
    "                  texts, decoded from Windows-1252\n"
    "  CHAE, THAE, DHAU, HDU, OmitCostItem, RightEarHAType, LeftEarHAType,\n"
    "  Binaural, DirectMic, MultiProgram, MultiChannel, TCoil, RemoteControl,\n"
    "  MultipleMic, PeakClip, CompLimit, TILL, WDRC, BILL, Other, HearsWell\n"
    "                  32-bit integers\n"
    "  Padding495, Padding527, Reserved, EndByte\n"
    "                  bytes the program does not use, as hex\n"
    "  Responses       the fifteen answer letters, A to G, blank for no answer\n"
    "  Scores          five objects with Count, Missing, Total and Mean, in the\n"
    "                  order global, BS (\"PE\" on the screen), SC, NF, PI; the\n"
    "                  global Missing is a flag, 0 or 1\n"
    "  ItemScores      fifteen numbers\n"
    "  TextTails       for each text, the bytes stored behind its ending zero (left\n"
    "                  from an older, longer text), as hex without trailing zeros;\n"
    "                  clear them when you anonymise\n"
    "  NonFiniteReals  for each real that is not a finite number (null in its\n"
    "                  place), its 32 bits as 8 hex digits, keyed \"Scores[0].Mean\"\n"
    "                  or \"ItemScores[3]\"\n"
    "\n"
    "Exit status: 0; 1 when the file could not be read or is not a patient\n"
    "file's size (776 bytes); 2 on a usage error.\n"
    "\n"
    "Example:\n"
    "  vorn-cli dump Avery.VRN > Avery.json\n";

// Since every key must be there and no other, a value is removed by emptying it, not by deleting
// its key. The text and its tail share one field, so a longer text may need a shorter tail.
constexpr const char* UndumpHelp =
    "Usage: vorn-cli undump JSON -o FILE\n"
    "\n"
    "Reads a dump made by vorn-cli dump (\"-\" reads standard input) and writes the\n"
    "patient file it describes, the same bytes as the file that was dumped. Edit\n"
    "the dump with any JSON tool to repair or anonymise a file. Every key of a\n"
    "dump must be there and no other; a text must fit its field in Windows-1252,\n"
    "with its tail behind it; numbers must fit 32 bits. The file is written as\n"
    "VORN saves: to a temporary file beside it, checked, then renamed over it.\n"
    "\n";

// The example empties the tail along with the name, because a new LastName alone would leave the
// end of the old one in the file. The backslashes are for C++ only: the user sees plain double
// quotes inside the shell's single quotes.
constexpr const char* UndumpTail =
    "\n"
    "Exit status: 0; 1 when the dump could not be read or is wrong in any way (the\n"
    "message names the key), and then nothing is written; 2 on a usage error.\n"
    "\n"
    "Example:\n"
    "  vorn-cli dump Avery.VRN | jq '.LastName = \"Anon\" | .TextTails.LastName = \"\"' |\n"
    "    vorn-cli undump - -o Anon.VRN\n";

// The dots after the bracket mean that --compare may be given more than once. One page per copy:
// --copies 3 gives three pages.
constexpr const char* ReportHelp =
    "Usage: vorn-cli report FILE [--compare FILE]... -o OUT.pdf [--copies N]\n"
    "                [--page-size a4|letter] [--landscape] [--high-contrast]\n"
    "\n"
    "Writes the printed report of one patient file as a PDF, one page per copy,\n"
    "as the print button prints it. Needs no display.\n"
    "\n";

// The printed date is the day in UTC, whatever the local time zone: 86399 is still 1970-01-01 and
// 86400 is 1970-01-02.
constexpr const char* ReportTail =
    "\n"
    "Environment:\n"
    "  SOURCE_DATE_EPOCH     a number of seconds since 1970-01-01 00:00 UTC: the\n"
    "                        report is made as at that moment, its printed date the\n"
    "                        day in UTC, and the PDF's own dates the same, so that\n"
    "                        the same files give a byte-identical PDF on any day\n"
    "\n"
    "Exit status: 0; 1 when a file could not be read or is not a patient file's\n"
    "size (776 bytes), or the PDF not written; 2 on a usage error\n"
    "(SOURCE_DATE_EPOCH that is not such a number among them).\n"
    "\n"
    "Example:\n"
    "  vorn-cli report Avery.VRN --compare Brook.VRN -o Avery.pdf --page-size letter\n";

// The order goes by the date and not by its text: 3/9/2021 comes before 12/1/2021, although the
// text "12" sorts before "3". File names decide only between visits of one day and among the
// undated ones.
constexpr const char* VisitsHelp =
    "Usage: vorn-cli visits FILE [--folder DIR] [--pdf OUT.pdf]\n"
    "\n"
    "Writes a header line and one CSV row per visit of FILE's patient to standard\n"
    "output: FILE and the patient files in its folder (or DIR) that belong to the\n"
    "same patient. Two files are the same patient when both have an ID# and it is\n"
    "the same; otherwise when they have the same last name, first name and birth\n"
    "date. Blanks around a text and the letter case do not count. The visits come\n"
    "in order of their test dates (month/day/year, with /, . or -), those whose\n"
    "date cannot be read last; visits of one day, and the undated ones, in order\n"
    "of their file names. Each visit is scored afresh from its answers, as score\n"
    "scores it.\n"
    "\n";

// A change is the later mean less the first: 4.25 and then 5.5 gives 1.25. A fall begins with a
// minus sign, which SpreadsheetSafe would mark as a formula, so the rule that numbers are never
// marked matters here. That rule is stated on the score page alone, and this page points to it.
constexpr const char* VisitsTail =
    "\n"
    "Columns:\n"
    "  file            the path as score writes it for the same file: FILE as\n"
    "                  given, the others named by their folder as FILE or --folder\n"
    "                  names it (the name alone when FILE names no folder)\n"
    "  test_date       the date of the test as typed\n"
    "  global_mean, bs_mean, sc_mean, nf_mean, pi_mean\n"
    "                  the global score and the subscales' means, as score writes\n"
    "                  them\n"
    "  global_change, bs_change, sc_change, nf_change, pi_change\n"
    "                  the mean less the first visit's mean (0 on the first row);\n"
    "                  empty when either of the two has no answered item in it\n"
    "Numbers and texts are written, and texts marked for spreadsheets, as score\n"
    "writes them (see vorn-cli help score).\n"
    "\n"
    "A .VRN file in the folder that is not a patient file's size (776 bytes) is\n"
    "skipped; so is one that cannot be read. Standard error says how many.\n"
    "\n"
    "Exit status: 0; 1 when FILE could not be read or is not a patient file, the\n"
    "folder could not be listed, or a file in it could not be read (after the\n"
    "rows are written), or the PDF was not written; 2 on a usage error.\n"
    "\n"
    "Example:\n"
    "  vorn-cli visits clinic/Avery.VRN > Avery-visits.csv\n";

// Five files but four patients: Avery has two, which gives the visits command something to
// compare. The examples on other pages use Avery.VRN and Brook.VRN, so a renamed sample must be
// renamed there too.
constexpr const char* SampleHelp =
    "Usage: vorn-cli sample FOLDER\n"
    "\n"
    "Writes five sample patient files into FOLDER, making it and its parents\n"
    "when they do not exist, and prints their paths: four patients (Avery.VRN,\n"
    "Brook.VRN, Carter.VRN and Dale.VRN) and Avery's visit on the day of the\n"
    "fitting (Avery-fitting.VRN). An existing file is never overwritten.\n"
    "\n";

// A second run into the same folder finds the files there, leaves them as they are and ends with
// 1.
constexpr const char* SampleTail =
    "\n"
    "Exit status: 0; 1 when the folder could not be made or a file already exists\n"
    "or could not be written (the others are still written); 2 on a usage error.\n"
    "\n"
    "Example:\n"
    "  vorn-cli sample ~/vorn-samples\n";

// One patient counts once, however many files there are. With visits dated 1/5/2020 and 6/5/2021
// and one undated, the 2021 visit counts; file names decide only when no visit has a readable
// date.
constexpr const char* AuditHelp =
    "Usage: vorn-cli audit [--recursive] [--json] [-o AUDIT.pdf] [--] DIR...\n"
    "\n"
    "A clinic's outcome audit of every patient file (a name ending in .VRN in any\n"
    "letter case) directly in each folder DIR, and with --recursive in its\n"
    "subfolders too. The files are grouped into patients as the visits page\n"
    "groups them (by ID#; a file without one joins the one ID# with its name and\n"
    "birth date). Each patient counts at the latest visit: the last with a\n"
    "readable test date or, when no visit has one, the last in the order of the\n"
    "file names. Each visit is scored afresh from its answers, as score does.\n"
    "\n";

// Two patients with means 4 and 6 give mean 5, median 5 and sd 1.41, the root of 2 divided by n -
// 1 = 1; one patient alone gives no sd, as the divisor would be 0. A mean exactly on a percentile
// counts as within. The JSON shown is a sketch of the keys, with {...} and bare names standing for
// objects like the first.
constexpr const char* AuditTail =
    "\n"
    "For the global score and each subscale (bs is the screen's PE):\n"
    "  n               the patients whose latest visit has an answered item in it\n"
    "                  (a score without one is left out of that score)\n"
    "  mean, sd, median\n"
    "                  of their means; sd with n - 1, none (null) below two\n"
    "  below, within, above\n"
    "                  how many means lie below the published norms' 20th\n"
    "                  percentile, from it to the 80th (both ends within), or\n"
    "                  above: the band the score chart draws under each\n"
    "                  record's omit-cost setting, compared in single precision\n"
    "And for the patients with two dated visits or more, the mean change of each\n"
    "score from the first dated visit to the latest (n: those with answered\n"
    "items in it at both); a visit without a readable date cannot be placed in\n"
    "time and is left out of the change.\n"
    "\n"
    "Neither the output nor the PDF holds a name, an ID# or a file name: counts\n"
    "and numbers only. A .VRN file that is not a patient file's size (776 bytes)\n"
    "is counted as refused and named on standard error only. A file reached twice\n"
    "(a folder named twice, a hard link) counts once; a link to a folder is not\n"
    "followed.\n"
    "\n"
    "This is not a study: one clinic's latest visits against published norms,\n"
    "with no adjustment for who the patients are and no test of significance.\n"
    "\n"
    "JSON (--json), one object:\n"
    "  {\"files\": F, \"refused\": R, \"patients\": P,\n"
    "   \"scores\": {\"global\": {\"n\", \"mean\", \"sd\", \"median\", \"below\", \"within\",\n"
    "                        \"above\"}, \"bs\": {...}, \"sc\", \"nf\", \"pi\"},\n"
    "   \"change\": {\"global\": {\"n\", \"mean\"}, \"bs\", \"sc\", \"nf\", \"pi\"}}\n"
    "Means, sd and medians are computed in double precision and written as score\n"
    "writes a real, the shortest decimal that reads back to their nearest 32-bit\n"
    "value; one that cannot be had is null. The table rounds them to two places.\n"
    "\n"
    "The PDF is one page: per score, the spread of the latest visits' means on\n"
    "the 1 to 7 scale over the shaded norm band, and the table.\n"
    "\n"
    "Environment:\n"
    "  SOURCE_DATE_EPOCH     seconds since 1970-01-01 00:00 UTC: the PDF is dated\n"
    "                        that moment, so that the same files give the same bytes\n"
    "\n"
    "Exit status: 0; 1 when a folder or a file could not be read (the others are\n"
    "still audited) or the PDF not written; 2 on a usage error, or when -o names\n"
    "a patient file or no regular file.\n"
    "\n"
    "Example:\n"
    "  vorn-cli audit --recursive clinic -o audit.pdf\n";

// The Questionnaire comes once and each file adds seven resources: a Patient, a
// QuestionnaireResponse and five Observations. Two files thus make a bundle of 15.
constexpr const char* FhirHelp =
    "Usage: vorn-cli fhir [--anonymise --key-file KEY] [-o OUT.json] [--] FILE...\n"
    "\n"
    "Writes the patient files as one FHIR R4 Bundle of type collection, JSON in\n"
    "UTF-8, for a record system to take in. It holds the Questionnaire (the\n"
    "fifteen items, each answer A to G with its words and the score it gives as\n"
    "an itemWeight extension, reversed for the items worded the other way round),\n"
    "then for each file in the order given: a Patient (the ID# as identifier, the\n"
    "names, the birth date), a QuestionnaireResponse (one item per answered\n"
    "question, the cost item left out when the file omits it) and five\n"
    "Observations, the global score and BS, SC, NF, PI, each scored afresh.\n"
    "\n";

// The addresses are typed out here and not taken from the constants in cli/Fhir.h, so the two must
// be changed together. The exit status differs from score's: there one unreadable file leaves the
// other rows in place, while here it stops the whole bundle, so that a record system never takes
// in part of a set.
constexpr const char* FhirTail =
    "\n"
    "Canonical URL: https://vorn.org/fhir/Questionnaire/tavernel (version 2.0.0)\n"
    "Code systems:  https://vorn.org/fhir/CodeSystem/answer (A to G)\n"
    "               https://vorn.org/fhir/CodeSystem/score (global, BS, SC, NF, PI)\n"
    "Identifiers:   https://vorn.org/fhir/patient-id (the ID#)\n"
    "               https://vorn.org/fhir/pseudonym (with --anonymise)\n"
    "\n"
    "A score's value is its mean, written as score writes it; a score without a\n"
    "single answered item has the dataAbsentReason asked-unknown instead. The test\n"
    "date, when it reads as month/day/year, is the response's authored date and\n"
    "the scores' effective date. Every resource's id is a UUID made from the\n"
    "file's bytes (under the key with --anonymise), so the same files give the\n"
    "same bundle byte for byte; it has a timestamp only with SOURCE_DATE_EPOCH.\n"
    "\n"
    "Environment:\n"
    "  SOURCE_DATE_EPOCH     a number of seconds since 1970-01-01 00:00 UTC: the\n"
    "                        bundle's timestamp\n"
    "\n"
    "Exit status: 0; 1 when a file (or the key file) could not be read or is not\n"
    "a patient file's size (776 bytes), and then no bundle is written at all, or\n"
    "when the bundle could not be written; 2 on a usage error or an output that is\n"
    "a patient file.\n"
    "\n"
    "Example:\n"
    "  vorn-cli fhir --anonymise --key-file ~/vorn.key clinic/*.VRN -o clinic.json\n";

// This half is the whole text of the page, so it ends without the empty line the others have. The
// commands are listed by hand: a new one must be added here, in GeneralUsage and in the table of
// CommandHelp.
constexpr const char* HelpHelp =
    "Usage: vorn-cli help [COMMAND]\n"
    "\n"
    "Shows the help of one command (score, dump, undump, report, visits, audit,\n"
    "sample, fhir), or the synopsis of all of them.\n";

}  // namespace

// Goes through the table for an exact match, letter case included, so "Score" finds nothing. The
// caller gets a newly built string, or nullopt and must then deal with the unknown name itself.
std::optional<std::string> CommandHelp(std::string_view command) {
  // Each page is its text, the Options section made from the command's table,
  // then the rest of its text.
  struct Page {
    std::string_view Command;
    const char* Head;
    // Empty and not null when the page has no second half, since it is appended as a C string and
    // a null pointer there is undefined behaviour.
    const char* Tail;
  };
  // The rows may stand in any order, as no name appears twice. A command without a row has no
  // page, even when FindCliCommand knows its options.
  static constexpr Page Pages[] = {
      {"score", ScoreHelp, ScoreTail},    {"dump", DumpHelp, DumpTail},       {"undump", UndumpHelp, UndumpTail},
      {"report", ReportHelp, ReportTail}, {"visits", VisitsHelp, VisitsTail}, {"sample", SampleHelp, SampleTail},
      {"audit", AuditHelp, AuditTail},    {"fhir", FhirHelp, FhirTail},       {"help", HelpHelp, ""}};
  for (const Page& page : Pages) {
    if (page.Command != command) continue;
    // The options are looked up apart from the page; a null result gives a page without that
    // section.
    const CliCommand* options = FindCliCommand(command);
    // The middle part is a string in both cases, as the conditional converts "" to the type of the
    // other branch. That makes each + join texts; two bare char pointers could not be added.
    return page.Head + (options ? CliOptionsHelp(*options) : "") + page.Tail;
  }
  return std::nullopt;
}

}  // namespace vorn
