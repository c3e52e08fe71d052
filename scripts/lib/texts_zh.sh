# The scripts' texts in Chinese, as scripts/demo, scripts/run and their library print them.
# texts_en.sh has the same names: a fixed text is a variable; a function prints a text made of values.

quenlor_text_setting_up="准备运行"
quenlor_text_checking_packages="正在检查所需的软件包…"
quenlor_text_installing_packages="正在安装缺少的软件包："
quenlor_text_configuring() { printf '%s' "正在配置编译（${1}）…"; }  # build folder
quenlor_text_compiling_first="正在编译（首次约需 2 至 5 分钟）…"
quenlor_text_compiling_changes="正在编译改动的部分…"
quenlor_text_failed() { printf '%s' "${1}：在“${2}”这一步失败：命令 ${3} 以状态 ${4} 结束。"; }  # script, phase, command, status

quenlor_text_run_no_desktop="需要桌面来显示窗口（没有设置 DISPLAY）。请在桌面会话中运行。"
quenlor_text_demo_no_desktop="演示需要桌面来显示窗口（没有设置 DISPLAY）。请在桌面会话中运行。
demo: no desktop to show the window on (DISPLAY is not set). Run it in a desktop session."
quenlor_text_making_sample="正在准备示例数据库…"
quenlor_text_starting_server="正在启动演示服务器…"
quenlor_text_server_not_started="演示服务器未能启动："
quenlor_text_opening_window="正在打开窗口…"
quenlor_text_sample_unchanged="示例数据文件仍在原处，内容未变。(The sample's data file is at its place, unchanged.)"
quenlor_text_sample_moved="示例数据文件不在原处，请查看窗口中的提示。(The sample's data file is not at its place: see what the window reported.)"
quenlor_text_stopping_server="正在停止演示服务器并删除示例…"

# What the demo's window asks for, before it opens: port, version played, sample folder, number of
# data files, login, password.
quenlor_text_demo_guide() {
  local port="$1" version="$2" sample="$3" files="$4" login="$5" password="$6"
  cat <<TEXT

Quenlor demo: a stand-in server listens on 127.0.0.1:$port (it is not a real SQL Server;
it plays version $version).
The sample database "sales" lies in $sample/data:
  sales_Data.mdf  the data file (1 MiB)$(for n in $(seq 2 "$files"); do printf '\n  sales_%s.ndf    another data file (1 MiB)' "$n"; done)
  sales_log.ldf   its damaged log

In the window (服务器名称 127.0.0.1,$port and 用户名 $login are filled in already):
  1. 打开MDF文件: choose $sample/data/sales_Data.mdf (数据库名称 becomes "sales")
  2. 密码:        $password   (a throwaway password for this demo server only)
  3. 点击修复, and wait for "修复完成".

Closing the window stops the server and removes the sample.
TEXT
}
