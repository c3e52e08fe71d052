# The scripts' texts in English, as scripts/demo, scripts/run and their library print them.
# texts_zh.sh has the same names: a fixed text is a variable; a function prints a text made of values.

quenlor_text_setting_up="Setting up"
quenlor_text_checking_packages="Checking the packages"
quenlor_text_installing_packages="Installing missing packages: "
quenlor_text_configuring() { printf '%s' "Configuring the build in ${1}"; }  # build folder
quenlor_text_compiling_first="Compiling (the first build takes 2 to 5 minutes)"
quenlor_text_compiling_changes="Compiling what changed"
quenlor_text_failed() { printf '%s' "${1}: failed in the phase \"${2}\": the command ${3} ended with status ${4}."; }  # script, phase, command, status

quenlor_text_run_no_desktop="run: no desktop to show the window on (DISPLAY is not set). Run it in a desktop session."
quenlor_text_demo_no_desktop="demo: no desktop to show the window on (DISPLAY is not set). Run it in a desktop session."
quenlor_text_making_sample="Making the sample database"
quenlor_text_starting_server="Starting the demo server"
quenlor_text_server_not_started="The demo server did not start:"
quenlor_text_opening_window="Opening the window"
quenlor_text_sample_unchanged="The sample's data file is still in its place, unchanged."
quenlor_text_sample_moved="The sample's data file is no longer in its place: see what the window reported."
quenlor_text_stopping_server="Stopping the demo server and removing the sample"

# What the demo's window asks for, before it opens: port, version played, sample folder, number of
# data files, login, password.
quenlor_text_demo_guide() {
  local port="$1" version="$2" sample="$3" files="$4" login="$5" password="$6"
  cat <<TEXT

Quenlor demo: a stand-in server listens on 127.0.0.1:$port (it is not a real SQL Server;
it plays version $version).
The sample database "sales" lies in $sample/data:
  sales_Data.mdf  the primary data file (1 MiB)$(for n in $(seq 2 "$files"); do printf '\n  sales_%s.ndf     a secondary data file (1 MiB)' "$n"; done)
  sales_log.ldf   its damaged log file

In the window (Server name 127.0.0.1,$port and Login $login are filled in already):
  1. Open MDF file: choose $sample/data/sales_Data.mdf (Database becomes "sales")
  2. Password:      $password   (a throwaway password for this demo server only)
  3. Click the repair button, and wait for "Repair complete".

Closing the window stops the server and removes the sample.
TEXT
}
