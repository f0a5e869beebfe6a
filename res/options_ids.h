// Control ids of the options dialog "OptionsDlgBox", shared by its template
// and the code. The executables folder is 2110 and the configuration folder
// 2100: the ids do not follow the order on screen.
#pragma once

#define IDC_PROMPT_ON_EXIT 2000
#define IDC_DEVELOPER_MODE 2010
#define IDC_CONFIG_PATH 2100
#define IDC_EXE_PATH 2110
#define IDC_FPGA_PATH 2120
#define IDC_MACRO_PATH 2130
#define IDC_RTEMS_PATH 2140
#define IDC_CONTROLLER_IP 2150
#define IDC_CONTROLLER_ID 2160
