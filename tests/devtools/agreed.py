"""Support folders whose login accepted the agreement at an earlier start.

A first start fills its first window with the quick-start page; a check about
something else starts on such a folder, so that its first window is the empty
document of every later start."""
import atexit
import os
import shutil
import subprocess
import tempfile


def agree(snvtool, support, *options, env=None):
    """Starts snvtool's application once on the support folder with the
    agreement accepted (options such as --login NAME as the later starts will
    use them). Raises when the folder does not end up holding the state."""
    os.makedirs(support, exist_ok=True)
    result = subprocess.run([snvtool, "app", "run", "--support-dir", support, "--eula", "accept"] + list(options) +
                            ["-"], input="start\n", capture_output=True, text=True, env=env, timeout=600)
    if result.returncode != 0 or not os.path.exists(os.path.join(support, ".Sonavert.dat")):
        raise RuntimeError("the agreement was not recorded in %s: %s" % (support, result.stdout[-300:]))


def agreed_folder(snvtool, *options, env=None):
    """A new agreed folder, removed when the check ends."""
    folder = tempfile.mkdtemp(prefix="agreed-")
    atexit.register(shutil.rmtree, folder, True)
    agree(snvtool, folder, *options, env=env)
    return folder


def copy_agreed(agreed, support):
    """Copies an agreed folder's state and settings into the support folder
    (made if missing), leaving the earlier start's log behind and a file the
    folder holds already (a start there has written its own) as it is."""
    os.makedirs(support, exist_ok=True)
    for name in os.listdir(agreed):
        if os.path.isfile(os.path.join(agreed, name)) and not os.path.exists(os.path.join(support, name)):
            shutil.copy2(os.path.join(agreed, name), os.path.join(support, name))
